#!/usr/bin/env bash
# Installs stripped into a new prefix under umask 077, as the README says (cmake --install
# --strip), checks what lands where and that every user can read it (folders and the program
# rwxr-xr-x, files rw-r--r--, whatever the umask), and runs the installed program on a
# pseudo-terminal.
set -u
usage="usage: install_test.sh BUILD_DIR BUILT_PROGRAM STRIP VERSION PTY_SMOKE"
build=${1:?$usage}
built=${2:?$usage}
strip=${3:?$usage}
version=${4:?$usage}
pty_smoke=${5:?$usage}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix  # made by the install

(umask 077 && cmake --install "$build" --prefix "$prefix" --strip >/dev/null) || { echo "FAIL: cmake --install"; exit 1; }
files=(bin/plovark share/man/man1/plovark.1.gz share/doc/plovark/copyright share/doc/plovark/changelog.gz)
for file in "${files[@]}"; do
    [ -f "$prefix/$file" ] || { echo "FAIL: $file not installed"; exit 1; }
done
modes=$(cd "$prefix" && find . -exec stat -c '%A %n' {} + | sort -k2)
expected="drwxr-xr-x .
drwxr-xr-x ./bin
-rwxr-xr-x ./bin/plovark
drwxr-xr-x ./share
drwxr-xr-x ./share/doc
drwxr-xr-x ./share/doc/plovark
-rw-r--r-- ./share/doc/plovark/changelog.gz
-rw-r--r-- ./share/doc/plovark/copyright
drwxr-xr-x ./share/man
drwxr-xr-x ./share/man/man1
-rw-r--r-- ./share/man/man1/plovark.1.gz"
[ "$modes" = "$expected" ] ||
    { echo "FAIL: installed under umask 077, other files or modes than expected:"; diff <(echo "$expected") <(echo "$modes"); exit 1; }

# Stripped: the same size as a stripped copy of the built program.
"$strip" -o "$work/stripped" "$built" || { echo "FAIL: $strip cannot strip $built"; exit 1; }
installed_size=$(wc -c <"$prefix/bin/plovark")
stripped_size=$(wc -c <"$work/stripped")
[ "$installed_size" -eq "$stripped_size" ] ||
    { echo "FAIL: bin/plovark is $installed_size bytes, stripped it is $stripped_size"; exit 1; }

header=$(gzip -dc "$prefix/share/man/man1/plovark.1.gz" | sed -n '/^\.TH /{p;q;}')
grep -qF "\"plovark $version\"" <<<"$header" ||
    { echo "FAIL: the manual page's header does not name version $version: $header"; exit 1; }

"$pty_smoke" "$prefix/bin/plovark" || { echo "FAIL: the installed program"; exit 1; }
echo "PASS: installed ${files[*]} under umask 077, readable by all; bin/plovark stripped, $installed_size bytes (built: $(wc -c <"$built")); the installed program runs"
