#!/bin/bash
# The whole demo on a fresh Debian machine: installs what is missing, builds,
# creates the demo herd book if it is not there yet, starts the herd-book
# server on 127.0.0.1:8080, opens the client and stops the server when the
# client is closed.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh

BUILD=${BUILD_DIR:-build}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD" --parallel "$(nproc)" --target brenvale herdbook

DB=${HERDBOOK_DB:-var/herdbook.db}
mkdir -p "$(dirname "$DB")"
if [ ! -s "$DB" ]; then
    echo "Creating the demo herd book in $DB ..."
    "$BUILD/herdbook/herdbook" generate --db "$DB"
fi

"$BUILD/herdbook/herdbook" serve --db "$DB" --address 127.0.0.1 --port 8080 &
SERVER=$!
trap 'kill "$SERVER" 2>/dev/null; wait "$SERVER" 2>/dev/null || true' EXIT INT TERM

# Give the server a moment to bind before the first login.
i=0
while [ $i -lt 50 ]; do
    if (exec 3<>/dev/tcp/127.0.0.1/8080) 2>/dev/null; then break; fi
    i=$((i + 1)); sleep 0.1
done

echo "Demo member: user code 'demo', password 'brenvale1'"
"$BUILD/src/app/brenvale"
