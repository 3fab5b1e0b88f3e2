#!/usr/bin/env bash
# The terminals Debian 12 ships, for real: a checksum started through the platform services runs in
# GNOME Console (kgx) and in xterm on X11 (Xvfb), in kgx on Wayland (weston, headless), and where
# a terminal cannot open (xterm in a Wayland session without X11) or none is installed, the user
# is told so in a message box.
#   real_terminals.sh LAUNCH_PROBE CONSOLE_FOLDER CHECKSUM_TOOL
set -uo pipefail
source "$(dirname "$0")/../common/until_true.sh"

# --after NAME COMMAND...: runs the command (the probe), then tells whether the tool's window ends
# as its last line says, while the session bus that its terminal lives on is still there. xterm
# closes its window with its command: the script waits for Enter, and Enter closes it. GNOME
# Console keeps it: the script says so and ends, and the window stays. Both show the outcome in
# their title once the tool has ended.
if [ "${1:-}" = --after ]; then
    name=$2
    shift 2
    "$@"
    status=$?
    titled() { xdotool search --name "^sumtally: data.bin — done\$" 2>/dev/null | head -1; }
    window_gone() { [ -z "$(titled)" ]; }
    script_ended() { ! pgrep -f "^/bin/sh -c started=.*$QUARNEL_TOOL_PATH" >/dev/null; }
    if ! until_true 30 test -n "$(titled)"; then
        echo "end: FAIL: no window titled with the outcome"
    elif [[ $name == *xterm ]]; then
        xdotool windowfocus --sync "$(titled)" >/dev/null 2>&1  # no window manager here
        xdotool key Return  # xterm takes no keys sent to a window
        until_true 30 window_gone && echo "end: ok: Enter closed the window, as it said" ||
            echo "end: FAIL: the window stayed after Enter"
    elif ! until_true 30 script_ended; then
        echo "end: FAIL: the script in the window did not end"
    elif [ -n "$(titled)" ]; then
        echo "end: ok: the window stays after the tool, as it said"
    else
        echo "end: FAIL: the window closed by itself"
    fi
    exit "$status"
fi
probe=$(realpath "$1") console_folder=$(realpath "$2") checksum=$3
for program in xvfb-run dbus-run-session kgx xterm weston xdotool; do
    command -v "$program" >/dev/null || { echo "SKIP: $program is not installed (scripts/setup-deps)"; exit 77; }
done
fails=0
fail() { echo "FAIL: $*" >&2; fails=$((fails + 1)); }
pass() { echo "ok: $*"; }
scratch=$(mktemp -d "${TMPDIR:-/tmp}/quarnel-terminals.XXXXXX")
weston_pid=
cleanup() {
    pkill -f "$scratch/program" 2>/dev/null
    [ -n "$weston_pid" ] && kill "$weston_pid" 2>/dev/null && wait "$weston_pid" 2>/dev/null
    rm -rf "$scratch"
}
trap cleanup EXIT

# A program folder of this run's own, so that what it starts can be found and ended.
program="$scratch/program"
mkdir -p "$program/console"
cp "$console_folder/$checksum" "$program/console/"
head -c 300000 /dev/urandom >"$scratch/data.bin"
# Search folders holding just the terminals a case allows.
for set in kgx xterm "kgx xterm" none; do
    mkdir -p "$scratch/bin-${set// /-}"
    for t in $set; do [ "$t" = none ] || ln -s "$(command -v "$t")" "$scratch/bin-${set// /-}/$t"; done
done

# run_case NAME TERMINALS EXPECT (ran, or the start of a message) [ENV=VALUE...]
# The probe starts the checksum tool with its output file; the display comes from ENV.
run_case() {
    local name=$1 terminals=$2 expect=$3
    shift 3
    local out="$scratch/$name.check"
    local after=()
    [ "$expect" = ran ] && [ -n "${QUARNEL_TERMINALS_X11:-}" ] && after=(bash "$(realpath "$0")" --after "$name")
    (cd "$scratch" && env "$@" PATH="$scratch/bin-$terminals:/usr/bin:/bin" QUARNEL_PROBE_UNTIL="$out" \
        QUARNEL_TOOL_PATH="$program/console/$checksum" timeout 120 dbus-run-session -- "${after[@]}" \
        env PATH="$scratch/bin-$terminals" "$probe" 45 "$program" "console/$checksum" "$scratch/data.bin" Y "$out") \
        >"$scratch/$name.log" 2>"$scratch/$name.err"
    local said
    said=$(sed -n 's/^message: //p' "$scratch/$name.log")
    if [ "$expect" = ran ]; then
        if [ -s "$out" ] && [ -z "$said" ]; then
            pass "$name: the tool ran in the terminal"
            [ ${#after[@]} -eq 0 ] || if grep -q '^end: ok: ' "$scratch/$name.log"; then
                pass "$name: $(sed -n 's/^end: ok: //p' "$scratch/$name.log")"
            else
                fail "$name: $(sed -n 's/^end: FAIL: //p' "$scratch/$name.log")"
            fi
        else
            fail "$name: no checksum file; said: $(cat "$scratch/$name.log") $(tail -n 5 "$scratch/$name.err")"
        fi
    elif [[ "$said" == "$expect"* ]] && [ ! -e "$out" ]; then
        pass "$name: told: $said"
    else
        fail "$name: wanted a message starting '$expect'; got: $(cat "$scratch/$name.log")"
    fi
    pkill -f "$scratch/program" 2>/dev/null
}

# X11, on a virtual display: this script again, under xvfb-run, for these cases alone.
if [ "${QUARNEL_TERMINALS_X11:-}" = 1 ]; then
    run_case x11-kgx kgx ran
    run_case x11-xterm xterm ran
    run_case x11-none none "No terminal found to run console/$checksum in; looked for x-terminal-emulator, xterm, "
    exit "$fails"
fi
QUARNEL_TERMINALS_X11=1 xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" "$@" 2>&1 || fails=$((fails + $?))

# Wayland: weston without X11; the front end speaks Wayland too.
runtime="$scratch/runtime"
mkdir -m 700 "$runtime"
XDG_RUNTIME_DIR="$runtime" weston --backend=headless-backend.so --use-pixman --socket=quarnel-wl \
    --width=1024 --height=768 >"$scratch/weston.log" 2>&1 </dev/null &
weston_pid=$!
for _ in $(seq 1 50); do [ -S "$runtime/quarnel-wl" ] && break; sleep 0.1; done
[ -S "$runtime/quarnel-wl" ] || { fail "weston did not start: $(cat "$scratch/weston.log")"; exit 1; }
wayland=(-u DISPLAY XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY=quarnel-wl XDG_SESSION_TYPE=wayland
    QT_QPA_PLATFORM=wayland)
run_case wayland-kgx-first kgx-xterm ran "${wayland[@]}"
run_case wayland-xterm-only xterm \
    "The terminal $scratch/bin-xterm/xterm ended without starting console/$checksum (exit status 1): " \
    "${wayland[@]}"

[ "$fails" -eq 0 ] || { echo "$fails check(s) failed" >&2; exit 1; }
