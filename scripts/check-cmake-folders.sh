#!/bin/sh
# Checks that the build cannot silently shrink: with any one CMakeLists.txt
# under src/, tests/ or bench/ taken away, the configure step must fail with
# an error. Works on a copy of the tree; about a second per file.
# The test suite runs it (cmake_folders).
set -eu
cd "$(dirname "$0")/.."
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

# The files as they are now, tracked or new (but not ignored).
git ls-files -z --cached --others --exclude-standard -- CMakeLists.txt cmake src tests bench fuzz packaging \
    herdbook scripts |
    xargs -0 sh -c 'for f; do if [ -e "$f" ]; then cp --parents "$f" "$0"; fi; done' "$WORK"
# A first configure fills the cache, so each check only re-reads the files.
cmake -S "$WORK" -B "$WORK/build" -G Ninja >/dev/null

failures=0
for file in $(cd "$WORK" && find src tests bench -name CMakeLists.txt | sort); do
    mv "$WORK/$file" "$WORK/$file.away"
    if out=$(cmake -S "$WORK" -B "$WORK/build" 2>&1); then
        printf 'SMALLER BUILD without %s\n' "$file"
        failures=$((failures + 1))
    else
        reason=$(printf '%s\n' "$out" | tr -s ' \n' ' ' | grep -o 'CMake Error at [^:]*:[0-9]*' | head -n1)
        printf 'fails without %s (%s)\n' "$file" "$reason"
    fi
    mv "$WORK/$file.away" "$WORK/$file"
done
[ "$failures" -eq 0 ]
