#!/bin/bash
# What Orca speaks over the window: starts Xvfb, a window manager, the accessibility bus, Orca
# (logging to a file; no speech synthesiser is needed) and the staged program on a file; from the
# input field it goes back with Shift+Tab to the tab of TOOL, presses it with Space, and walks
# with Tab all round the window and back to that tab; then it prints every line Orca would have
# spoken ("SPEECH OUTPUT" in its debug log). Not part of ctest: it is timed by sleeps and takes
# about 40 seconds.
#   tests/app/orca_walk.sh [split|join|checksum|compare] [STAGE_FOLDER] [OUT_FOLDER]
set -u
tool=${1:-split}
stage=${2:-$(cd "$(dirname "$0")/../.." && pwd)/build/debug/stage}
out=${3:-$(mktemp -d /tmp/quarnelbox-orca.XXXXXX)}
# Shift+Tab presses from the input field to the tool's tab, and the Tab stops all round with its
# panel shown.
case $tool in
split) back=6 round=16 ;;
join) back=5 round=12 ;;
checksum) back=4 round=13 ;;
compare) back=3 round=15 ;;
*) echo "no tool $tool" >&2; exit 2 ;;
esac
[ -x "$stage/quarnelbox" ] || { echo "no program in $stage" >&2; exit 1; }
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]; then
    exec dbus-run-session -- "$0" "$tool" "$stage" "$out"
fi
mkdir -p "$out/home" "$out/run"
chmod 700 "$out/run"
export HOME=$out/home XDG_RUNTIME_DIR=$out/run QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
display=:$((90 + RANDOM % 100))
export DISPLAY=$display
Xvfb "$display" -screen 0 800x600x24 >/dev/null 2>&1 &
pids=($!)
trap 'kill "${pids[@]}" 2>/dev/null' EXIT
sleep 1
openbox >/dev/null 2>&1 &
pids+=($!)
sleep 2
/usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
pids+=($!)
sleep 1.5
orca --replace --debug-file="$out/orca-debug.log" >/dev/null 2>&1 &
pids+=($!)
sleep 5
touch "$out/video.avi"
(cd "$stage" && exec ./quarnelbox "$out/video.avi" >/dev/null 2>&1) &
pids+=($!)
sleep 4
window=$(xdotool search --onlyvisible --name '^Quarnelbox$' | head -1)
for _ in 1 2 3 4 5; do xdotool windowactivate --sync "$window" 2>/dev/null && break; sleep 1; done
sleep 2
press() { xdotool key "$1"; sleep 1.2; }
for _ in $(seq "$back"); do press shift+Tab; done
press space
for _ in $(seq "$round"); do press Tab; done
sleep 2
sed -n "s/^.* - SPEECH OUTPUT: '\(.*\)' *{.*$/\1/p" "$out/orca-debug.log"
echo "(Orca's log: $out/orca-debug.log)" >&2
