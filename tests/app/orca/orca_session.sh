# What a screen reader hears, for real: sourced by the tests that let Orca judge the window. It
# starts a virtual display, a window manager, the accessibility bus and Orca (writing what it
# would speak to its debug log, line by line; no synthesiser is needed), then the staged program;
# keys go in with xdotool, and each expectation waits until Orca has said what is expected, or
# fails naming what it said. Every wait is for a condition, with a deadline; every process started
# here is ended by its id when the script ends.
#
# The caller runs under dbus-run-session (a session bus of its own) and sets, before sourcing:
#   stage   the staged program folder       out   a scratch folder for this run
# Needs: Xvfb, openbox, at-spi-bus-launcher, orca, xdotool.

source "$(dirname "${BASH_SOURCE[0]}")/../../common/until_true.sh"

orca_pids=()
orca_heard=0           # speech lines already matched
orca_log=$out/orca-debug.log
orca_pid=
orca_wait=${QUARNEL_ORCA_WAIT:-30}  # seconds an expectation waits

# end_group PID: ends the process group that PID leads, forcibly when it is still there after
# ten seconds (Orca may be waiting on a program that has gone).
end_group() {
    kill -- "-$1" 2>/dev/null || kill "$1" 2>/dev/null || return 0
    until_true 10 ended "$1" || kill -KILL -- "-$1" 2>/dev/null
    wait "$1" 2>/dev/null
}

# ended PID: the process has ended (it may wait to be reaped).
ended() {
    local state
    state=$(sed 's/^.*) //' "/proc/$1/stat" 2>/dev/null) || return 0
    [ "${state%% *}" = Z ]
}

orca_stop() {
    local pid
    for pid in "${orca_pids[@]}"; do
        end_group "$pid"
    done
    orca_pids=()
}

# orca_background COMMAND...: starts a command in a process group of its own, noted for the end.
orca_background() {
    setsid "$@" </dev/null >>"$out/processes.log" 2>&1 &
    orca_pids+=($!)
}

# Every utterance in Orca's log, one a line (the lines of a longer one joined by blanks).
orca_speech() {
    awk '
        function flush() { if (said != "") { sub(/\047 *\{.*$/, "", said); print said; said = "" } }
        / - SPEECH OUTPUT: \047/ { flush(); said = $0; sub(/^.* - SPEECH OUTPUT: \047/, "", said)
                                    if (said ~ /\047 *\{/) flush(); next }
        said != "" { line = $0; sub(/^ +/, "", line); said = said " " line; if (said ~ /\047 *\{/) flush() }
    ' "$orca_log" 2>/dev/null
}

orca_start() {
    mkdir -p "$out/home" "$out/run"
    chmod 700 "$out/run"
    export HOME=$out/home XDG_RUNTIME_DIR=$out/run XDG_CONFIG_HOME=$out/home/.config
    export XDG_DATA_HOME=$out/home/.local/share XDG_CACHE_HOME=$out/home/.cache
    export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_QPA_PLATFORM=xcb LANG=C.UTF-8 LC_ALL=C.UTF-8
    unset WAYLAND_DISPLAY QT_QPA_PLATFORMTHEME QT_STYLE_OVERRIDE XDG_CURRENT_DESKTOP GTK_THEME
    # A display number that no other server holds, told by Xvfb itself.
    exec {display_fd}>"$out/display"
    orca_background Xvfb -displayfd "$display_fd" -screen 0 1024x768x24 -nolisten tcp
    exec {display_fd}>&-
    until_true 30 grep -q '[0-9]' "$out/display" || { echo "Xvfb did not start" >&2; return 1; }
    export DISPLAY=:$(tr -dc 0-9 <"$out/display")
    orca_background openbox
    until_true 30 xprop -root _NET_SUPPORTING_WM_CHECK >/dev/null 2>&1 || { echo "no window manager" >&2; return 1; }
    # The bus starts the accessibility bus when asked for it (and ends it with the session), in this
    # run's folders: elsewhere it would share its socket with every other session of this user.
    dbus-update-activation-environment HOME XDG_RUNTIME_DIR XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME \
        DISPLAY || { echo "cannot set the session bus's environment" >&2; return 1; }
    until_true 30 dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress \
        >/dev/null 2>&1 || { echo "no accessibility bus" >&2; return 1; }
}

# orca_launch [NAME]: Orca, with a log of its own (orca-NAME.log), which expectations read from its
# start. A walk has an Orca of its own: one that asked a program ended meanwhile may wait long for
# its answers.
orca_launch() {
    orca_log=$out/orca-${1:-debug}.log
    orca_heard=0
    # Orca as its own launcher runs it, with two changes: its log is flushed at every line, so that
    # an expectation sees what it said at once; and it takes no other Orca of this user for its
    # own (it would refuse to start beside it, or end it with --replace): tests and people on this
    # machine may run theirs meanwhile. Its process keeps the name python3.
    orca_background /usr/bin/python3 -c '
import builtins, sys
log = sys.argv[1]
real_open = builtins.open
def line_buffered(file, mode="r", *args, **kwargs):
    if file == log:
        return real_open(file, mode, 1)
    return real_open(file, mode, *args, **kwargs)
builtins.open = line_buffered
launcher = {"__name__": "orca_launcher", "__file__": "/usr/bin/orca"}
with real_open("/usr/bin/orca") as source:
    exec(compile(source.read(), "/usr/bin/orca", "exec"), launcher)
launcher["otherOrcas"] = lambda: []
launcher["setProcessName"] = lambda name: True
sys.argv = ["orca", "--debug-file=" + log]
sys.exit(launcher["main"]())' "$orca_log"
    orca_pid=$!
    orca_expect "Screen reader on" || return 1
}

orca_quit() {
    end_group "$orca_pid"
}

# app_start ARGUMENT...: the program from its folder, with these arguments; waits for its window to
# be shown and active.
app_start() {
    (cd "$stage" && exec setsid ${app_env:+env "${app_env[@]}"} ./quarnelbox "$@" </dev/null >>"$out/program.log" 2>&1) &
    app_pid=$!
    orca_pids+=("$app_pid")
    until_true "$orca_wait" xdotool search --onlyvisible --name '^Quarnelbox$' >/dev/null 2>&1 ||
        { echo "the window did not show" >&2; return 1; }
    app_window=$(xdotool search --onlyvisible --name '^Quarnelbox$' | head -1)
    until_true "$orca_wait" timeout 5 xdotool windowactivate --sync "$app_window" >/dev/null 2>&1
}

app_stop() {
    end_group "$app_pid"
}

# press KEY...: each key as xdotool names it, to the window that has the keyboard focus.
press() {
    local key
    for key in "$@"; do
        xdotool key --clearmodifiers "$key"
    done
}

# orca_expect PATTERN: waits until Orca says a line matching the extended regular expression, after
# what earlier expectations matched; fails naming what it said meanwhile.
orca_expect() {
    local deadline=$((SECONDS + orca_wait)) lines count
    while :; do
        lines=$(orca_speech)
        count=$(printf '%s\n' "$lines" | grep -c '')
        local found
        found=$(printf '%s\n' "$lines" | tail -n "+$((orca_heard + 1))" | grep -n -E -m1 -- "$1" | cut -d: -f1)
        if [ -n "$found" ]; then
            orca_heard=$((orca_heard + found))
            return 0
        fi
        if [ "$SECONDS" -ge "$deadline" ]; then
            echo "FAIL: Orca did not say /$1/; it said:" >&2
            printf '%s\n' "$lines" | tail -n "+$((orca_heard + 1))" | sed 's/^/    /' >&2
            orca_heard=$count
            return 1
        fi
        sleep 0.1
    done
}

# orca_said_since MARK: every line Orca said after MARK (a value of orca_heard).
orca_said_since() {
    orca_speech | tail -n "+$(($1 + 1))"
}
