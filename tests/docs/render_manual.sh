#!/bin/sh
# Prints the manual as man shows it on an 80-column terminal, for readers without man: the
# source with its configure-time fields (date, version) left empty, so that the text changes
# only with the page, and the project's home page taken from CMakeLists.txt, as configure does.
#   render_manual.sh doc/plovark.1.in > doc/plovark.1.txt
source=${1:?usage: render_manual.sh doc/plovark.1.in}
homepage=$(sed -n 's/.*HOMEPAGE_URL "\(.*\)".*/\1/p' "$(dirname "$source")/../CMakeLists.txt")
[ -n "$homepage" ] || { echo "render_manual.sh: no HOMEPAGE_URL in CMakeLists.txt" >&2; exit 1; }
sed -e 's/@release_date@/""/' -e 's/ @PROJECT_VERSION@//' -e "s|@PROJECT_HOMEPAGE_URL@|$homepage|" "$source" |
    LC_ALL=C.UTF-8 groff -man -Tutf8 -rcR=1 -rLL=78n -P-cbou -ww | cat -s
