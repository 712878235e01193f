#!/usr/bin/env bash
# Installs the xterm.js terminal's npm packages (package-lock.json: each pinned by exact version
# and integrity hash) with `npm ci` into a cache outside the tree, one folder per lock file;
# prints that folder. node-pty is built there from source against the Node.js headers in
# /usr/include/node (npm_config_nodedir), as node's own header download is not reachable.
#   tests/real_terminals/xtermjs/install.sh    (PLOVARK_CACHE sets the cache; default ~/.cache/plovark)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cache=${PLOVARK_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/plovark}
lock=$(sha256sum "$here/package-lock.json" | cut -c1-16)
home=$cache/xtermjs-$lock
works() {
    (cd "$home" && node -e 'require("node-pty"); require("puppeteer-core"); require.resolve("@xterm/xterm")') \
        >/dev/null 2>&1
}
if [ ! -d "$home/node_modules" ] || ! works; then
    if [ ! -f /usr/include/node/node.h ]; then
        echo "xtermjs install: no Node.js headers in /usr/include/node, which node-pty builds against" \
            "(nodesource's nodejs ships them; Debian's are in libnode-dev)" >&2
        exit 1
    fi
    rm -rf "$home.partial"
    mkdir -p "$home.partial"
    cp "$here/package.json" "$here/package-lock.json" "$home.partial/"
    if ! (cd "$home.partial" && npm_config_nodedir=/usr npm ci --no-audit --no-fund --loglevel=error >&2); then
        echo "xtermjs install: npm ci failed in $home.partial" >&2
        exit 1
    fi
    rm -rf "$home"
    mv "$home.partial" "$home"
    works || { echo "xtermjs install: node-pty or puppeteer-core does not load in $home" >&2; exit 1; }
fi
echo "$home"
