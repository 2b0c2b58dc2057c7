#!/usr/bin/env bash
# Installs what is needed, builds, starts the virtual adapter with a simulated
# car bus and starts the tool with the adapter's port already filled in:
# click "Connect", then press "Listen" on the Message List page.
# Without a display the tool runs under Xvfb and a screenshot is saved.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
./scripts/build.sh
bin="$PWD/build/bin"
port="${ZELTOR_DEMO_PORT:-/tmp/zeltor-adapter}"

"$bin/zeltor-sim" --link "$port" --traffic car &
sim=$!
trap 'kill $sim 2>/dev/null || true' EXIT
for _ in $(seq 50); do [ -e "$port" ] && break; sleep 0.1; done
printf '%s\r\n' "$port" > "$bin/settings/comport.set"
echo "Virtual adapter on $port"

if [ -n "${DISPLAY:-}" ]; then
  "$bin/zeltor-tool"
else
  shot="$PWD/build/demo-screenshot.png"
  echo "No display: running under Xvfb for 10 s; screenshot in $shot"
  xvfb-run -a -s "-screen 0 1600x900x24" bash -c "
    '$bin/zeltor-tool' & tool=\$!
    sleep 4
    import -window root '$shot'
    sleep 6
    kill \$tool" || true
fi
