#!/usr/bin/env bash
# Installs stripped into a new prefix under umask 077, as the README says (cmake --install
# --strip), checks what lands where and that every user can read it (folders and the program
# rwxr-xr-x, files rw-r--r--, whatever the umask), and runs the installed program on a
# pseudo-terminal. Then installs into a relative DESTDIR, a relative prefix and both, as
# `make DESTDIR=DIR install` and `cmake --install` take them (from the folder they run in): each
# ends within a minute with the same files and modes, and no folder that was there changes.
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

# installed_tree WHAT ROOT: ROOT holds the installed files, folders and files readable by all.
installed_tree() {
    local file modes
    for file in "${files[@]}"; do
        [ -f "$2/$file" ] || { echo "FAIL: $1: $file not installed"; exit 1; }
    done
    modes=$(cd "$2" && find . -exec stat -c '%A %n' {} + | sort -k2)
    [ "$modes" = "$expected" ] ||
        { echo "FAIL: $1 under umask 077, other files or modes than expected:"; diff <(echo "$expected") <(echo "$modes"); exit 1; }
}
files=(bin/plovark share/man/man1/plovark.1.gz share/doc/plovark/copyright share/doc/plovark/changelog.gz)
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

(umask 077 && cmake --install "$build" --prefix "$prefix" --strip >/dev/null) || { echo "FAIL: cmake --install"; exit 1; }
installed_tree "cmake --install --prefix $prefix --strip" "$prefix"

# Relative installs, run in WORK/here: the DESTDIR, the prefix, where the files land (relative to
# WORK/here). cmake -P cmake_install.cmake is what `make install` runs, in the build folder.
here=$work/here
relative_installs=(
    "destdir|/opt/plovark|destdir/opt/plovark"
    "|prefix|prefix"
    "both|prefix|both$here/prefix"
    "make|/usr/local|make/usr/local"
)
for case in "${relative_installs[@]}"; do
    IFS='|' read -r destdir install_prefix root <<<"$case"
    rm -rf "$here"
    mkdir -m 0700 "$here"
    if [ "$destdir" = make ]; then
        what="DESTDIR=make cmake -P cmake_install.cmake (make install's way, prefix $install_prefix)"
        command=(cmake -DCMAKE_INSTALL_PREFIX="$install_prefix" -P "$build/cmake_install.cmake")
    else
        what="DESTDIR=$destdir cmake --install --prefix $install_prefix"
        command=(cmake --install "$build" --prefix "$install_prefix")
    fi
    status=0
    (cd "$here" && umask 077 && DESTDIR=$destdir timeout 60 "${command[@]}" >"$work/install.log" 2>&1) || status=$?
    [ "$status" -ne 124 ] || { echo "FAIL: $what, run in a folder, did not end within 60 s"; exit 1; }
    [ "$status" -eq 0 ] || { cat "$work/install.log"; echo "FAIL: $what, run in a folder"; exit 1; }
    installed_tree "$what" "$here/$root"
    [ "$(stat -c %a "$here")" = 700 ] || { echo "FAIL: $what changed the mode of the folder it ran in"; exit 1; }
done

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
echo "PASS: installed ${files[*]} under umask 077, readable by all, also into a relative DESTDIR, prefix and both; bin/plovark stripped, $installed_size bytes (built: $(wc -c <"$built")); the installed program runs"
