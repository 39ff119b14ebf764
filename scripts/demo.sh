#!/bin/bash
# The whole demo on a fresh Debian machine: installs what is missing, builds,
# creates the demo herd book if it is not there yet, starts the herd-book
# server on 127.0.0.1:8080, opens the client and stops the server when the
# client is closed.
set -euo pipefail
cd "$(dirname "$0")/.."

ADDRESS=127.0.0.1
PORT=8080 # the client always asks port 8080 of its built-in host

./scripts/install-deps.sh

BUILD=${BUILD_DIR:-build}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD" --parallel "$(nproc)" --target brenvale herdbook

DB=${HERDBOOK_DB:-var/herdbook.db}
mkdir -p "$(dirname "$DB")"
if [ ! -s "$DB" ]; then
    echo "Creating the demo herd book in $DB (the members' passwords go to $DB.passwords) ..."
    "$BUILD/herdbook/herdbook" generate --db "$DB"
fi

port_open() {
    (exec 3<>"/dev/tcp/$ADDRESS/$PORT") 2>/dev/null
}

# With another program on the port our server could not bind, and the
# client would talk to that program instead.
if port_open; then
    echo "demo: something already listens on $ADDRESS:$PORT; stop it and try again" >&2
    exit 1
fi

# The server refuses to run as root unless told whom to become.
SERVE_AS=""
if [ "$(id -u)" -eq 0 ]; then
    SERVE_AS="--user nobody"
fi
# shellcheck disable=SC2086
"$BUILD/herdbook/herdbook" serve --db "$DB" --address "$ADDRESS" --port "$PORT" $SERVE_AS &
SERVER=$!
stop_server() {
    kill "$SERVER" 2>/dev/null || true
    wait "$SERVER" 2>/dev/null || true
}
trap stop_server EXIT
# Ctrl+C or a kill ends the script at once; the EXIT trap stops the server.
trap 'exit 130' INT
trap 'exit 143' TERM

tries=0
until port_open; do
    if ! kill -0 "$SERVER" 2>/dev/null; then
        echo "demo: the herd-book server did not start" >&2
        exit 1
    fi
    tries=$((tries + 1))
    if [ "$tries" -ge 100 ]; then
        echo "demo: the herd-book server does not answer on $ADDRESS:$PORT" >&2
        exit 1
    fi
    sleep 0.1
done

echo "Demo member: user code 'demo', password 'brenvale1'"
"$BUILD/src/app/brenvale"
