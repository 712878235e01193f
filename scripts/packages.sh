# The Debian packages the scripts need, by what needs them, and the one place that installs them.
# Sourced by scripts/run-tests and scripts/real-terminals; apt-get needs root (or sudo).

packages_build=(cmake g++ libgtest-dev bubblewrap)  # bwrap: the suite runs plovark in a pid namespace
packages_windows=(g++-mingw-w64-i686 binutils-mingw-w64-i686 python3-unicorn python3-pefile)
packages_manual=(groff-base man-db)  # also the zip's manual, rendered as text
packages_examples=(python3 nodejs)  # the Python and Node.js recipes of examples/, run by the suite
packages_release=(lintian zip unzip)  # lintian checks the .debs dpkg-deb makes; the zip
packages_fuzz=(clang libclang-rt-14-dev)
packages_foreign=(qemu-user-static)  # the suite against the aarch64 and ppc64 builds, the release's smoke test
packages_tarballs=(llvm)  # llvm-strip, which strips every CPU's programs
packages_cross=(npm)  # scripts/install-zig fetches zig with it, xterm.js's install.sh its packages (installed only without an npm)
# foot runs on Wayland: sway's headless backend, wtype for keys, grim for screenshots.
# xterm.js runs in headless Chromium (its npm packages: tests/real_terminals/xtermjs/install.sh).
packages_terminals_core=(xvfb xdotool x11-apps xterm kitty libgl1-mesa-dri tmux foot sway wtype grim chromium)
# node-pty is built against Node.js's headers: nodesource's nodejs ships them, Debian's not.
packages_node_headers=(libnode-dev)
packages_terminals_wide=(rxvt-unicode stterm alacritty sakura zutty)

# install_missing WHO PACKAGE...: installs those of the packages that are not installed.
install_missing() {
    local who=$1 package missing=() sudo=""
    shift
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
            missing+=("$package")
    done
    [ ${#missing[@]} -gt 0 ] || return 0
    echo "$who: installing ${missing[*]}"
    [ "$(id -u)" -eq 0 ] || sudo=sudo
    # Another apt on the machine holds the lock for a while: wait for it rather than fail.
    $sudo apt-get -o DPkg::Lock::Timeout=600 update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=600 install -y -qq \
        "${missing[@]}"
}
