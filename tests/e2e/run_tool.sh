#!/usr/bin/env bash
# End to end: zeltor-sim and zeltor-tool as separate processes under Xvfb.
# Connect is clicked on the real window, the success box is closed with
# Enter, Send is clicked, and the adapter's record must hold the all-zero
# transmit command. Screenshots land in the folder given as $2.
set -euo pipefail
# The tool must open its window on the Xvfb display, whatever platform the
# caller's environment names for the other tests.
unset QT_QPA_PLATFORM
bin=$1
shots=$2
mkdir -p "$shots"
work=$(mktemp -d)
trap 'kill ${sim:-} 2>/dev/null || true; rm -rf "$work"' EXIT

# A program folder of its own: the executable beside its data folders.
cp "$bin/zeltor-tool" "$work/"
cp -r "$bin/templates" "$work/"
mkdir "$work/settings" "$work/ids" "$work/notes"
port="$work/adapter"
printf '%s\r\n' "$port" > "$work/settings/comport.set"

"$bin/zeltor-sim" --link "$port" --record "$work/record.txt" --traffic car > "$work/sim.out" &
sim=$!
for _ in $(seq 100); do grep -q '^link:' "$work/sim.out" 2>/dev/null && break; sleep 0.05; done
grep -q '^link:' "$work/sim.out" || { echo "zeltor-sim did not come up"; exit 1; }

xvfb-run -a -s "-screen 0 1280x800x24" bash -s "$work" "$shots" <<'INNER'
set -euo pipefail
work=$1; shots=$2
"$work/zeltor-tool" > "$work/tool.out" 2>&1 &
tool=$!
trap 'kill $tool 2>/dev/null || true' EXIT
wid=$(xdotool search --sync --onlyvisible --name '^ZELTOR Tool - For Developers' | head -1)
sleep 1
import -window root "$shots/1-started.png"
# "Connect /path" on the Connection page, then the success box.
xdotool mousemove --window "$wid" 128 320 click 1
sleep 1.5
import -window root "$shots/2-connected.png"
xdotool key Return
sleep 0.5
# Send, top row of the composer.
xdotool mousemove --window "$wid" 469 36 click 1
sleep 0.5
import -window root "$shots/3-sent.png"
kill -0 $tool
INNER

grep -qx '\*0000000000000000000000000000' "$work/record.txt" || {
  echo "the adapter did not record the transmit command"; cat "$work/record.txt" 2>/dev/null; exit 1; }
echo "e2e ok; screenshots in $shots"
