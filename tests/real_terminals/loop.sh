#!/usr/bin/env bash
# Runs inside a terminal emulator: takes one command at a time from the harness's FIFO and
# logs what happened, so that the harness can type keys into the terminal and read the results.
#   key       run the program once; log its exit status
#   typeahead the same, with Enter kept as CR and no echo; then write what the next program
#             reads (every byte left, until the terminal is quiet for 0.5 s) to "typeahead", in hex
#   replied   ask for the background colour (OSC 11), no echo; write what comes back within
#             0.5 s to "reply", in hex (the reply check's control)
#   reply     the same, with the program run right after the question; then log its exit status
#             and write what the next program reads to "reply"
#   plain     clear the screen, run `true`, print the check line
#   after     clear the screen, run the program, print the check line
#   underline clear the screen, print the check line underlined and faint (the check's control)
#   quit      end
# usage: loop.sh DIRECTORY PROGRAM [ARGUMENT...]
dir=$1
shift
tty >"$dir/tty"
echo $$ >"$dir/shell_pid"
line='plovark left this line plain: 0123456789 ABCDEFGHIJ abcdefghij'
show_line() {
    printf '%s\n' "$line"
    printf '\033[?25l'  # no cursor on the screenshot
}
while :; do
    read -r command <"$dir/commands" || continue
    case $command in
    key)
        "$@"
        echo "exit $?" >>"$dir/log"
        ;;
    typeahead)
        saved=$(stty -g)
        stty -icrnl -echo
        "$@"
        echo "exit $?" >>"$dir/log"
        stty -icanon min 0 time 5
        od -An -tx1 -v | tr -s ' \n' '  ' >"$dir/typeahead"
        stty "$saved"
        echo "read" >>"$dir/log"
        ;;
    replied | reply)
        saved=$(stty -g)
        stty -echo
        printf '\033]11;?\033\\'
        if [ "$command" = reply ]; then
            "$@"
            echo "exit $?" >>"$dir/log"
        fi
        stty -icanon min 0 time 5
        od -An -tx1 -v | tr -s ' \n' '  ' >"$dir/reply"
        stty "$saved"
        echo "read" >>"$dir/log"
        ;;
    plain)
        # Attributes reset, so that one an earlier run left on (faint, say) is not in the
        # line the program's is compared with.
        printf '\033[?25h\033[m\033[H\033[2J'
        true
        show_line
        echo shown >>"$dir/log"
        ;;
    after)
        printf '\033[?25h\033[H\033[2J'
        "$@" >/dev/null
        echo "exit $?" >>"$dir/log"
        show_line
        echo shown >>"$dir/log"
        ;;
    underline)
        printf '\033[?25h\033[H\033[2J\033[4;2m'
        show_line
        printf '\033[m'
        echo shown >>"$dir/log"
        ;;
    quit)
        exit 0
        ;;
    esac
done
