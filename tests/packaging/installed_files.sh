#!/bin/sh
# Installs each package's component into a folder of its own, as CPack does
# for the .deb, and compares the files with the list the README promises for
# that package.
#
#   installed_files.sh CMAKE BUILD_DIR README COMPONENT:PACKAGE...
set -eu

cmake=$1
build=$2
readme=$3
shift 3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0

for pair in "$@"; do
    component=${pair%%:*}
    package=${pair#*:}

    DESTDIR="$work/$component" "$cmake" --install "$build" --component "$component" \
        --prefix /usr >"$work/$component.log"
    (cd "$work/$component" && find . ! -type d | sed 's/^\.//' | LC_ALL=C sort) \
        >"$work/$component.installed"

    # The README's indented paths below the line that begins with
    # `PACKAGE`, up to the next such line or heading.
    awk -v package="\`$package\`" '
        index($0, package) == 1 { listing = 1; next }
        /^`|^#/ { listing = 0 }
        listing && /^    \// { sub(/^    /, ""); print }
    ' "$readme" | LC_ALL=C sort >"$work/$component.promised"

    if [ ! -s "$work/$component.promised" ]; then
        echo "FAIL: the README lists no files for $package"
        status=1
    elif diff -u --label "README: $package" --label "installed: $package" \
        "$work/$component.promised" "$work/$component.installed"; then
        echo "PASS: $package installs the $(wc -l <"$work/$component.installed") files the README lists"
    else
        echo "FAIL: $package does not install what the README lists"
        status=1
    fi
done
exit $status
