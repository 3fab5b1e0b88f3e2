#!/usr/bin/env bash
# How a user learns that a tool ended, whatever window has the focus: the real console tools,
# started through the real platform services (launch_probe) in a terminal that runs its command as
# a terminal does, send a desktop notification through gdbus when they end, received here by a
# notification service of the test's own on a session bus of its own; the terminal's title shows
# the outcome too. A success, a refusal, a failure and a tool killed; then no service at all.
#   tool_end_notice.sh LAUNCH_PROBE CONSOLE_FOLDER CHECKSUM_TOOL
set -uo pipefail
probe=$(realpath "$1") console_folder=$(realpath "$2") checksum=$3
for program in dbus-run-session gdbus script; do
    command -v "$program" >/dev/null || { echo "SKIP: $program is not installed (scripts/setup-deps)"; exit 77; }
done
/usr/bin/python3 -c 'import dbus, gi' 2>/dev/null || { echo "SKIP: python3-dbus or python3-gi is missing"; exit 77; }
if [ -z "${QUARNEL_NOTICE_SESSION:-}" ]; then
    QUARNEL_NOTICE_SESSION=1 exec dbus-run-session -- "$0" "$@"
fi
here=$(dirname "$(realpath "$0")")
scratch=$(mktemp -d "${TMPDIR:-/tmp}/quarnel-notice.XXXXXX")
pids=()
cleanup() {
    local pid
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; done
    rm -rf "$scratch"
}
trap cleanup EXIT
fails=0
fail() { echo "FAIL: $*" >&2; fails=$((fails + 1)); }
source "$(dirname "$0")/../common/until_true.sh"

program=$scratch/program
mkdir -p "$program/console" "$scratch/bin" "$scratch/notices" "$scratch/work"
cp "$console_folder"/* "$program/console/"
# A terminal of the xterm kind that runs its command with nothing typed into it, on a search path
# with the programs the terminal's script uses and no other terminal.
printf '#!/bin/sh\nshift\nexec "$@" </dev/null\n' >"$scratch/bin/xterm"
chmod +x "$scratch/bin/xterm"
for tool in script gdbus mktemp sed awk rm; do
    ln -s "$(command -v "$tool")" "$scratch/bin/$tool"
done
/usr/bin/python3 "$here/notification_recorder.py" "$scratch/notices" >"$scratch/recorder.log" 2>&1 &
pids+=($!)
until_true 30 test -e "$scratch/notices/ready" || { echo "the notification service did not start" >&2; exit 1; }

notices=0
# start TOOL ARGUMENT...: the tool, started as the window starts it; waits for its window to end.
start() {
    (cd "$scratch/work" && timeout 120 env PATH="$scratch/bin" DISPLAY=:1 QT_QPA_PLATFORM=offscreen \
        QUARNEL_PROBE_UNTIL="$scratch/notices/notice-$((notices + 1)).json" \
        "$probe" 60 "$program" "console/$1" "${@:2}") >>"$scratch/probe.log" 2>&1
}
# expect FIELD PATTERN...: the next notification's field matches each extended regular expression.
next_notice() {
    notices=$((notices + 1))
    notice=$scratch/notices/notice-$notices.json
    until_true 60 test -e "$notice" || { fail "no notification $notices: $(cat "$scratch/probe.log")"; return 1; }
}
field() { /usr/bin/python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))[sys.argv[2]])' "$notice" "$1"; }
expect() {
    local name=$1 text
    text=$(field "$1")
    shift
    for pattern; do
        grep -q -E -- "$pattern" <<<"$text" || fail "notice $notices: $name '$text' does not match /$pattern/"
    done
}

data=$'data\tfile.bin'  # a name the tools show escaped: \data\tfile.bin
head -c 200000 /dev/urandom >"$scratch/work/$data"

# A success: the tool's summary line.
start "$checksum" "$scratch/work/$data" Y "$scratch/work/sums.check"
if next_notice; then
    expect summary "^$checksum: \\\\data\\\\tfile\\.bin — done\$"
    expect body "^$checksum: .* checked in .*, saved to .*/sums\\.check\$"
    expect app '^Quarnelbox$'
    expect icon '^io\.github\.quarnelbox\.Quarnelbox$'
fi
# A refusal: the output is there, and nobody answers the question.
start "$checksum" "$scratch/work/$data" Y "$scratch/work/sums.check"
if next_notice; then
    expect summary "^$checksum: \\\\data\\\\tfile\\.bin — existing output not replaced\$"
    expect body "^$checksum: [^[]*sums\\.check exists; not replaced" 'Exit status 6: an existing output was not replaced'
fi
# A failure: the tool's error line and what its status means.
start "$checksum" "$scratch/work/gone.bin" N
if next_notice; then
    expect summary "^$checksum: gone\\.bin — input missing or unreadable\$"
    expect body "^$checksum: .*/gone\\.bin: No such file or directory" 'Exit status 3: an input is missing, unreadable'
fi
# A tool killed while it works: a large file with holes takes it a while.
truncate -s 30G "$scratch/work/large.bin"
start "$checksum" "$scratch/work/large.bin" N &
starter=$!
tool_pid() {  # the tool of this test's program folder, when it runs
    local proc
    for proc in /proc/[0-9]*; do
        [[ "$(tr '\0' ' ' 2>/dev/null <"$proc/cmdline")" == "$program/console/$checksum $scratch/work/large.bin "* ]] &&
            { echo "${proc#/proc/}"; return 0; }
    done
    return 1
}
if until_true 60 tool_pid >/dev/null; then
    kill -KILL "$(tool_pid)"
else
    fail "the tool on the large file did not start"
fi
wait "$starter"
if next_notice; then
    expect summary "^$checksum: large\\.bin — killed \\(signal KILL\\)\$"
    expect body 'Exit status 137: the tool was ended by the signal KILL before it was done'
fi
# No notification service: the tool runs and its window ends as before.
kill "${pids[0]}" && wait "${pids[0]}" 2>/dev/null
start "$checksum" "$scratch/work/$data" N
grep -q "^started$" "$scratch/probe.log" || fail "the tool did not start without a notification service"
[ ! -e "$scratch/notices/notice-$((notices + 1)).json" ] || fail "a notification without the service"

for notice in "$scratch"/notices/notice-*.json; do echo "notice: $(cat "$notice")"; done
[ "$fails" -eq 0 ] || { echo "$fails check(s) failed" >&2; exit 1; }
echo "ok: $notices notifications, each as expected"
