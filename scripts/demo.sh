#!/usr/bin/env bash
# Installs what is needed, builds the tool and the virtual adapter (nothing
# else), starts the adapter with a simulated car bus and the tool connected
# to it, listening, on the Message List page.
# Without a display the tool runs under Xvfb and a screenshot is saved.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build --target zeltor-tool zeltor-sim -j"$(nproc)"
bin="$PWD/build/bin"
port="${ZELTOR_DEMO_PORT:-/tmp/zeltor-adapter}"

"$bin/zeltor-sim" --link "$port" --traffic car > /dev/null &
sim=$!
trap 'kill $sim 2>/dev/null || true' EXIT
for _ in $(seq 50); do [ -e "$port" ] && break; sleep 0.1; done
echo "Virtual adapter on $port"
tool=("$bin/zeltor-tool" --port "$port" --connect --listen --quiet)

if [ -n "${DISPLAY:-}" ]; then
  "${tool[@]}"
else
  shot="$PWD/build/demo-screenshot.png"
  echo "No display: running under Xvfb; screenshot after 6 s of traffic in $shot"
  xvfb-run -a -s "-screen 0 1600x900x24" bash -c '
    shot=$1; shift
    "$@" & tool=$!
    timeout 60 xdotool search --sync --onlyvisible --name "^ZELTOR Tool - For Developers" > /dev/null
    sleep 6
    import -window root "$shot"
    kill $tool' bash "$shot" "${tool[@]}" || true
fi
