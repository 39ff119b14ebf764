#!/bin/sh
# Builds the two Debian packages and checks them the way Debian checks
# packages:
#   1. lintian on both .deb files (no errors; warnings and notes are shown);
#   2. desktop-file-validate, appstreamcli validate --no-net, the manual pages
#      through man and groff with every warning on, systemd-analyze security
#      on the service (exposure "OK" or better);
#   3. a fresh Debian root made with debootstrap: both packages installed
#      with apt, the installed programs run (without a display), the
#      service's user and folder, systemd-analyze verify on the installed
#      unit, then a purge that must leave no file behind;
#   4. the same root booted with systemd-nspawn: the service started without
#      a book fails once with the server's message and is not restarted; with
#      a book made as the service's user it answers a member's login on the
#      configured address and port; a purge then keeps the book and nothing else (an
#      empty folder goes with the first purge).
# Any error fails the script; a summary closes its output.
#
# Needs root, the Debian mirror and a few minutes; not part of the test
# suite. Settings: PACKAGE_BUILD_DIR (default build-packages), MIRROR and
# SECURITY_MIRROR (default Debian's), SKIP_ROOT=1 (stops after stage 2),
# SKIP_BOOT=1 (no stage 4), KEEP_ROOT=1 (leaves the Debian root in place).
set -eu
cd "$(dirname "$0")/.."
ROOT=$(pwd)

./scripts/install-deps.sh

BUILD=${PACKAGE_BUILD_DIR:-build-packages}
MIRROR=${MIRROR:-http://deb.debian.org/debian}
SECURITY_MIRROR=${SECURITY_MIRROR:-http://deb.debian.org/debian-security}
SUITE=$(. /etc/os-release && echo "$VERSION_CODENAME")
BOOK=/var/lib/brenvale-herdbook/herdbook.db
UNIT=brenvale-herdbook.service

START=$(date +%s)
WORK=$(mktemp -d)
SUMMARY=$WORK/summary
FAILED=0
TARGET=""
NSPAWN=""
: >"$SUMMARY"

unmount_all() {
    [ -n "$TARGET" ] || return 0
    for m in "$TARGET/var/cache/apt/archives" "$TARGET/proc"; do
        if mountpoint -q "$m"; then
            umount "$m"
        fi
    done
}

stop_container() {
    [ -n "$NSPAWN" ] || return 0
    kill "$NSPAWN" 2>/dev/null || true
    i=0
    while kill -0 "$NSPAWN" 2>/dev/null && [ $i -lt 30 ]; do
        sleep 1
        i=$((i + 1))
    done
    kill -9 "$NSPAWN" 2>/dev/null || true
    NSPAWN=""
}

cleanup() {
    stop_container
    unmount_all
    if [ -n "$TARGET" ] && [ "${KEEP_ROOT:-0}" = 1 ]; then
        echo "Debian root kept in $TARGET"
    elif [ -n "$TARGET" ]; then
        rm -rf "$TARGET"
    fi
    rm -rf "$WORK"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

record() {
    printf '  %-44s %s\n' "$1" "$2" >>"$SUMMARY"
    [ "${2%% *}" != FAILED ] || FAILED=1
}

banner() {
    printf '\n==== %s ====\n' "$1"
}

finish() {
    banner "Summary"
    cat "$SUMMARY"
    [ -z "${EXPOSURE:-}" ] || printf '  %-44s %s\n' "exposure (systemd-analyze security)" "$EXPOSURE"
    s=$(($(date +%s) - START))
    printf '  %-44s %dm%02ds\n' "total" $((s / 60)) $((s % 60))
    passed=$(grep -c ' passed' "$SUMMARY" || true)
    failed=$(grep -c ' FAILED' "$SUMMARY" || true)
    printf 'checks: %d passed, %d failed\n' "$passed" "$failed"
    [ "$FAILED" -eq 0 ]
    exit
}

# check <name> <command...>: runs the command, records its result.
check() {
    name=$1
    shift
    if "$@"; then
        record "$name" passed
    else
        record "$name" FAILED
    fi
}

# --- 1. the packages and lintian ----------------------------------------------
banner "Packages"
rm -f "$BUILD"/*.deb
if cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DBRENVALE_BUILD_TESTS=OFF -DBRENVALE_BUILD_BENCH=OFF &&
    cmake --build "$BUILD" --parallel "$(nproc)" --target package; then
    record "cmake --build --target package" passed
else
    record "cmake --build --target package" FAILED
    finish
fi
CLIENT_DEB=$(ls "$ROOT/$BUILD"/brenvale_*.deb)
SERVER_DEB=$(ls "$ROOT/$BUILD"/brenvale-herdbook_*.deb)
VERSION=$(dpkg-deb -f "$CLIENT_DEB" Version)
for deb in "$CLIENT_DEB" "$SERVER_DEB"; do
    printf '%s\n' "-- $(basename "$deb")"
    dpkg-deb -f "$deb" Package Version Depends Recommends
done

banner "lintian"
check "lintian: no errors" lintian --fail-on error --display-info "$CLIENT_DEB" "$SERVER_DEB"

# --- 2. the validators on the packages' files ----------------------------------
STAGED=$WORK/staged
mkdir -p "$STAGED"
dpkg-deb -x "$CLIENT_DEB" "$STAGED"
dpkg-deb -x "$SERVER_DEB" "$STAGED"

banner "desktop-file-validate, appstreamcli"
check "desktop-file-validate" \
    desktop-file-validate "$STAGED"/usr/share/applications/it.brenvale.LibroGenealogico.desktop
check "appstreamcli validate --no-net" \
    appstreamcli validate --no-net "$STAGED"/usr/share/metainfo/it.brenvale.LibroGenealogico.metainfo.xml

banner "Manual pages"
# man's own warnings, as lintian asks for them, and groff's with -ww.
manual_pages_clean() {
    ok=0
    for page in "$STAGED"/usr/share/man/man1/*.1.gz; do
        out=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 \
            man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)
        out=$out$(zcat "$page" | groff -man -ww -z -Tutf8 2>&1)
        if [ -n "$out" ]; then
            printf '%s:\n%s\n' "$(basename "$page")" "$out"
            ok=1
        else
            echo "$(basename "$page"): no warnings"
        fi
    done
    return $ok
}
check "manual pages without warnings" manual_pages_clean

banner "systemd-analyze security"
# "OK" is an exposure below 5.0; the threshold is in tenths.
# Only what is still exposed, and the verdict.
security_ok() {
    systemd-analyze security --offline=true --threshold=49 --no-pager \
        "$STAGED/lib/systemd/system/$UNIT" >"$WORK/security" 2>&1
    status=$?
    grep -E '✗|Overall' "$WORK/security"
    return $status
}
check "systemd-analyze security: OK or better" security_ok
EXPOSURE=$(sed -n 's/.*Overall exposure level for [^:]*: //p' "$WORK/security")

if [ "${SKIP_ROOT:-0}" = 1 ]; then
    finish
fi

# --- 3. install and purge in a fresh Debian root --------------------------------
in_root() {
    chroot "$TARGET" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LC_ALL=C.UTF-8 "$@"
}

mount_all() {
    mount -t proc proc "$TARGET/proc"
    mkdir -p "$ROOT/$BUILD/apt-archives/partial"
    mount --bind "$ROOT/$BUILD/apt-archives" "$TARGET/var/cache/apt/archives"
}

# Every file, folder and link of the root with its owner and mode, but for
# what apt, dpkg and the logs keep for themselves and the files that adding a
# system user rewrites.
snapshot() {
    (cd "$TARGET" && find . -xdev \
        \( -path ./proc -o -path ./sys -o -path ./dev -o -path ./run -o -path ./tmp \
        -o -path ./var/tmp -o -path ./var/cache -o -path ./var/log -o -path ./var/lib/apt \
        -o -path ./var/lib/dpkg -o -name 'passwd-' -o -name 'group-' -o -name 'shadow-' \
        -o -name 'gshadow-' \) -prune -o -printf '%p %u:%g %m\n' | LC_ALL=C sort) >"$1"
}

# left_behind <before> <after> [kept]: what the purge left or took, but for
# the paths that begin with kept.
left_behind() {
    diff "$1" "$2" | grep '^[<>] ' | grep -v "^[<>] \.${3:-/nothing-is-kept}[/ ]" || true
}

apt_in_root() {
    in_root env DEBIAN_FRONTEND=noninteractive apt-get -y -q -o Dpkg::Use-Pty=0 "$@"
}

banner "A fresh Debian $SUITE root"
TARGET=$(mktemp -d "${TMPDIR:-/tmp}/brenvale-root.XXXXXX")
# A root folder as any root folder: mktemp's would keep every user out.
chmod 755 "$TARGET"
mkdir -p "$ROOT/$BUILD/debootstrap-cache"
if debootstrap --variant=minbase --cache-dir="$ROOT/$BUILD/debootstrap-cache" \
    "$SUITE" "$TARGET" "$MIRROR" >"$WORK/debootstrap.log" 2>&1; then
    record "debootstrap --variant=minbase $SUITE" passed
else
    tail -n 30 "$WORK/debootstrap.log"
    record "debootstrap --variant=minbase $SUITE" "FAILED (mirror $MIRROR)"
    finish
fi
cat >"$TARGET/etc/apt/sources.list" <<EOF
deb $MIRROR $SUITE main
deb $MIRROR $SUITE-updates main
deb $SECURITY_MIRROR $SUITE-security main
EOF
mount_all
mkdir -p "$TARGET/tmp/debs"
cp "$CLIENT_DEB" "$SERVER_DEB" "$TARGET/tmp/debs/"

# What the packages need comes first, so that the snapshot taken before
# they are installed differs from the one after the purge only by what they
# themselves leave.
NEEDED="$(dpkg-deb -f "$CLIENT_DEB" Depends), $(dpkg-deb -f "$SERVER_DEB" Depends)"
RECOMMENDS=$(dpkg-deb -f "$CLIENT_DEB" Recommends)
[ -z "$RECOMMENDS" ] || NEEDED="$NEEDED, $RECOMMENDS"
if apt_in_root update >"$WORK/apt.log" 2>&1 &&
    apt_in_root --no-install-recommends satisfy "$NEEDED" >>"$WORK/apt.log" 2>&1; then
    record "dependencies installable" passed
else
    tail -n 30 "$WORK/apt.log"
    record "dependencies installable" FAILED
    finish
fi
snapshot "$WORK/before"

banner "Install"
if apt_in_root install --no-install-recommends /tmp/debs/"$(basename "$CLIENT_DEB")" \
    /tmp/debs/"$(basename "$SERVER_DEB")"; then
    record "apt install ./brenvale*.deb (no display)" passed
else
    record "apt install ./brenvale*.deb (no display)" FAILED
    finish
fi

# expect <name> <expected output> <command...>: exit status 0 and the output.
expect() {
    name=$1
    want=$2
    shift 2
    got=$("$@" 2>&1) && [ "$got" = "$want" ] && {
        record "$name" passed
        return
    }
    printf 'expected: %s\ngot:      %s\n' "$want" "$got"
    record "$name" FAILED
}

expect "brenvale --version = package version" "brenvale $VERSION" in_root brenvale --version
check "brenvale --help without a display" in_root sh -c 'brenvale --help >/dev/null'
check "herdbook --help" in_root sh -c 'herdbook --help >/dev/null'
# The window itself, on the screenless platform: it starts with the installed
# libraries and runs until stopped.
client_starts() {
    in_root env QT_QPA_PLATFORM=offscreen timeout 5 brenvale
    [ $? -eq 124 ]
}
check "brenvale starts (offscreen) and runs" client_starts
# The client opens libgsf only when it first writes a workbook, so nothing
# above loads it: the library it names must have come with its dependencies.
gsf_installed() {
    soname=$(grep -ao 'libgsf-[0-9]*\.so\.[0-9]*' "$BUILD/src/app/brenvale" | head -n 1)
    [ -n "$soname" ] && in_root sh -c "ldconfig -p | grep -qF '$soname'"
}
check "the libgsf the client opens is installed" gsf_installed
expect "system user brenvale-herdbook" \
    "brenvale-herdbook:/var/lib/brenvale-herdbook:/usr/sbin/nologin" \
    in_root sh -c 'getent passwd brenvale-herdbook | cut -d: -f1,6,7'
expect "book's folder: the user's, mode 750" "brenvale-herdbook:brenvale-herdbook 750" \
    in_root stat -c '%U:%G %a' /var/lib/brenvale-herdbook
expect "service installed, not enabled" "disabled" \
    in_root sh -c "systemctl is-enabled $UNIT || true"
check "systemd-analyze verify (installed unit)" \
    in_root systemd-analyze verify --man=no "/lib/systemd/system/$UNIT"

banner "Purge"
if apt_in_root purge brenvale brenvale-herdbook; then
    record "apt purge" passed
else
    record "apt purge" FAILED
fi
snapshot "$WORK/after"
LEFT=$(left_behind "$WORK/before" "$WORK/after")
if [ -z "$LEFT" ]; then
    record "purge leaves no file behind" passed
else
    printf '%s\n' "$LEFT"
    record "purge leaves no file behind" FAILED
fi

# --- 4. the service under systemd ----------------------------------------------
if [ "${SKIP_BOOT:-0}" = 1 ]; then
    finish
fi

# Commands inside the booted root, with systemd as its process 1.
in_container() {
    nsenter -t "$INIT" -a -r -w /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LC_ALL=C.UTF-8 "$@"
}

# Boots the root with its own loopback only; INIT is its systemd.
boot() {
    unmount_all
    systemd-nspawn -q -D "$TARGET" -b --register=no --keep-unit --private-network \
        </dev/null >"$WORK/boot.log" 2>&1 &
    NSPAWN=$!
    i=0
    INIT=""
    while [ -z "$INIT" ] && [ $i -lt 30 ]; do
        sleep 1
        i=$((i + 1))
        INIT=$(ps -o pid= --ppid "$NSPAWN" | tr -d ' ' | head -n 1)
    done
    [ -n "$INIT" ] && in_container timeout 60 systemctl is-system-running --wait >/dev/null
    state=$(in_container systemctl is-system-running 2>/dev/null || true)
    [ "$state" = running ] || [ "$state" = degraded ]
}

# answers <port>: the demonstration member's login, as the client sends it,
# answered with the member record by the service on 127.0.0.1: the book read,
# the password checked, all inside the sandbox.
answers() {
    # shellcheck disable=SC2016 # expanded by the inner bash
    in_container timeout 20 bash -c 'exec 3<>"/dev/tcp/127.0.0.1/$1" &&
        printf "POST /_lg1024p.php?p=97047201&u=demo&s=brenvale1 HTTP/1.0\r\n%s\r\n%s\r\n\r\n%s" \
            "Content-Type: text/xml" "Content-Length: ${#2}" "$2" >&3 && cat <&3' \
        answers "$1" '<soap:Body><AccessID>QMxvRt$72</AccessID></soap:Body>' 2>/dev/null |
        grep -q 'UTE;'
}

wait_active() {
    i=0
    while [ $i -lt 30 ]; do
        [ "$(in_container systemctl is-active "$UNIT")" = active ] && answers "$1" && return 0
        sleep 1
        i=$((i + 1))
    done
    return 1
}

banner "The service under systemd (systemd-nspawn)"
snapshot "$WORK/before-service"
if ! apt_in_root install --no-install-recommends /tmp/debs/"$(basename "$CLIENT_DEB")" \
    /tmp/debs/"$(basename "$SERVER_DEB")" >>"$WORK/apt.log" 2>&1; then
    record "install again" FAILED
    finish
fi
if ! boot; then
    tail -n 20 "$WORK/boot.log"
    record "boot the root with systemd-nspawn" "FAILED (SKIP_BOOT=1 leaves this out)"
    finish
fi
record "boot the root with systemd-nspawn" passed

# Without a book: one failed start with the server's message, no restart.
if in_container herdbook --version >/dev/null 2>&1; then
    in_container systemctl start "$UNIT" || true
    sleep 8
    got=$(in_container systemctl show "$UNIT" -p ActiveState -p ExecMainStatus -p NRestarts |
        sort | tr '\n' ' ')
    if [ "$got" = "ActiveState=failed ExecMainStatus=1 NRestarts=0 " ] &&
        in_container journalctl -q -u "$UNIT" -o cat | grep -q "herdbook:.*$BOOK"; then
        record "no book: fails once with its message" passed
    else
        echo "got: $got"
        in_container journalctl -q -u "$UNIT" -o cat | tail -n 5
        record "no book: fails once with its message" FAILED
    fi
    in_container systemctl reset-failed "$UNIT" || true
else
    record "no book: fails once with its message" \
        "skipped: this herdbook has no --version, nor the exit statuses the unit relies on"
fi

# The administrator's steps from README.Debian, runuser standing for sudo.
check "book made as the service's user" in_container runuser -u brenvale-herdbook -- \
    herdbook generate --db "$BOOK" --animals 500 --seed 7
check "systemctl enable --now" in_container systemctl enable --now "$UNIT"
check "service answers a login on 127.0.0.1:8080" wait_active 8080
EXPOSURE_LIVE=$(in_container systemd-analyze security --no-pager "$UNIT" 2>/dev/null |
    sed -n 's/.*Overall exposure level for [^:]*: //p')
echo "exposure of the running service: $EXPOSURE_LIVE"

# The port from /etc/default.
in_container sed -i 's/^HERDBOOK_PORT=.*/HERDBOOK_PORT=8081/' /etc/default/brenvale-herdbook
in_container systemctl restart "$UNIT" || true
check "port from /etc/default/brenvale-herdbook" wait_active 8081

# Purge with the book in place: the service stops, the book stays, and no
# other file of the package, its enabling or its settings is left.
if in_container env DEBIAN_FRONTEND=noninteractive apt-get -y -q purge brenvale brenvale-herdbook \
    >>"$WORK/apt.log" 2>&1; then
    record "apt purge (service enabled, book made)" passed
else
    record "apt purge (service enabled, book made)" FAILED
fi
expect "service stopped by the purge" "inactive" \
    in_container sh -c "systemctl is-active $UNIT || true"
stop_container
snapshot "$WORK/after-service"
# Booting adds files of systemd's own; only ours count here.
LEFT=$(left_behind "$WORK/before-service" "$WORK/after-service" /var/lib/brenvale-herdbook |
    grep -i 'brenvale\|herdbook' || true)
if [ -z "$LEFT" ] && [ -f "$TARGET$BOOK" ]; then
    record "purge keeps the book, and nothing else" passed
else
    printf '%s\n' "$LEFT"
    ls -la "$TARGET/var/lib/brenvale-herdbook" || true
    record "purge keeps the book, and nothing else" FAILED
fi

finish
