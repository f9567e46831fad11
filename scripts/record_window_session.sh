#!/usr/bin/env bash
# Plays a short session of the flight test scene in a real window on a virtual
# X display, with the mouse and the keyboard through the window system
# (xdotool), and keeps its recording: tests/app/data/window_flight.sfrec, the
# window session that the cross-CPU test replays on every CPU
# (scripts/compare_cpus.sh) and that the app tests replay on the host. Record
# it again after a change of the flight scene or of the simulation made on
# purpose, as for the golden files.
#
#   record_window_session.sh [EXE] [OUT]
#
# Needs xvfb-run and xdotool (scripts/install-deps.sh --window-tests).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
exe="$(realpath "${1:-$root/build/dev/src/app/springfling}")"
out="$(realpath -m "${2:-$root/tests/app/data/window_flight.sfrec}")"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
cat >"$scratch/play.sh" <<PLAY
unset SDL_VIDEODRIVER
export SDL_AUDIODRIVER=dummy
'$exe' --scene '$root/tests/game/run/scenes/flight.json' --data-dir '$scratch/data' --seed 3 \
  --screen 540x960 --seconds 9 --record '$scratch/window.sfrec' --log none 2>'$scratch/err.txt' &
pid=\$!
wid=\$(timeout 30 xdotool search --sync --onlyvisible --name '^springfling\$' | head -n 1)
if [ -z "\$wid" ]; then kill \$pid; wait \$pid; echo 'no springfling window' >&2; exit 3; fi
sleep 1
# The launch button covers the canvas; later presses dive, T pushes.
xdotool mousemove --window "\$wid" 270 480 click 1
sleep 2.5
xdotool mousemove --window "\$wid" 200 300 mousedown 1 sleep 0.1 mouseup 1
sleep 1.5
xdotool key --window "\$wid" t
sleep 0.5
xdotool mousemove --window "\$wid" 350 700 click 1
wait \$pid
PLAY
xvfb-run -a -n 450 -s '-screen 0 1280x1400x24' bash "$scratch/play.sh" || {
  cat "$scratch/err.txt" >&2
  exit 1
}
cp "$scratch/window.sfrec" "$out"
echo "recorded $(stat -c %s "$out") bytes into $out"
