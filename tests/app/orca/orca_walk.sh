#!/bin/bash
# What Orca speaks over the window, printed (tests/app/orca/orca_speech.sh is the test that judges it):
# on a virtual display, from the input field it goes back with Shift+Tab to the tab of TOOL,
# presses it with Space, and walks with Tab all round the window and back to that tab, each key
# once Orca has said what the last one brought; then it prints every line Orca would have spoken.
#   tests/app/orca/orca_walk.sh [split|join|checksum|compare] [STAGE_FOLDER] [OUT_FOLDER]
set -u
tool=${1:-split}
stage=${2:-$(cd "$(dirname "$0")/../../.." && pwd)/build/debug/stage}
out=${3:-$(mktemp -d "${TMPDIR:-/tmp}/quarnelbox-orca.XXXXXX")}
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
if [ -z "${QUARNEL_ORCA_SESSION:-}" ]; then
    QUARNEL_ORCA_SESSION=1 exec dbus-run-session -- "$0" "$tool" "$stage" "$out"
fi
mkdir -p "$out"
source "$(dirname "$0")/orca_session.sh"
trap orca_stop EXIT
orca_start && orca_launch || exit 1
touch "$out/video.avi"
app_start "$out/video.avi" || exit 1
orca_expect "video" || exit 1
said() { orca_speech | grep -c ''; }
heard_since() { [ "$(said)" -ge "$1" ]; }
# key KEY: presses it, waits until Orca has said more than the key's name and then nothing for
# half a second.
key() {
    local before quiet
    before=$(said)
    press "$1"
    until_true 10 heard_since $((before + 2))
    until quiet=$(said); sleep 0.5; [ "$(said)" -eq "$quiet" ]; do :; done
}
for _ in $(seq "$back"); do key shift+Tab; done
key space
for _ in $(seq "$round"); do key Tab; done
orca_speech
echo "(Orca's log: $orca_log)" >&2
