#!/usr/bin/env bash
# scripts/install-zig with a registry that cannot be reached (a closed port on this machine) and
# an empty cache: it fails, says so on standard error, and leaves no zig in the cache.
#   install_zig_test.sh SOURCE_DIR
set -u
source_dir=${1:?usage: install_zig_test.sh SOURCE_DIR}
command -v npm >/dev/null || { echo "FAIL: no npm (scripts/run-tests installs one)"; exit 1; }
cache=$(mktemp -d)
trap 'rm -rf "$cache"' EXIT
errors=$cache/stderr
if PLOVARK_CACHE=$cache/cache npm_config_registry=http://127.0.0.1:9/ npm_config_fetch_retries=0 \
    "$source_dir/scripts/install-zig" >"$cache/stdout" 2>"$errors"; then
    echo "FAIL: install-zig succeeded without a registry"
    exit 1
fi
cat "$errors"
grep -q '^install-zig: ' "$errors" || { echo "FAIL: install-zig failed without saying why"; exit 1; }
[ ! -s "$cache/stdout" ] || { echo "FAIL: install-zig printed a path: $(cat "$cache/stdout")"; exit 1; }
[ ! -e "$cache/cache/zig-0.11.0" ] || { echo "FAIL: install-zig left a zig in the cache"; exit 1; }
echo "install-zig fails loudly when the registry cannot be reached"
