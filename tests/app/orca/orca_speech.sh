#!/bin/bash
# What Orca says over the window, judged from its speech log: the fields heard whole, moving by
# word and by character through a path, the speech after every file and folder dialog (focus and
# activation back at the control that opened it), and a message box that opens while another
# window has the keyboard read whole. See orca_session.sh for how it runs.
#   orca_speech.sh STAGE_FOLDER SPLIT_TOOL [WALK...]    (walks: path dialogs box no-terminal; all by
#   default; SPLIT_TOOL the program name of the split and join tool)
# Exit 77 (skipped) when Orca or what it needs is not installed.
set -u
source_stage=$(realpath "$1") split_tool=$2
for program in orca Xvfb openbox xdotool xmessage dbus-run-session /usr/libexec/at-spi-bus-launcher; do
    command -v "$program" >/dev/null || { echo "SKIP: $program is not installed (scripts/setup-deps)"; exit 77; }
done
if [ -z "${QUARNEL_ORCA_SESSION:-}" ]; then
    QUARNEL_ORCA_SESSION=1 exec dbus-run-session -- "$0" "$@"
fi
out=$(mktemp -d "${TMPDIR:-/tmp}/quarnel-orca.XXXXXX")
source "$(dirname "$0")/orca_session.sh"
fails=0
finish() {
    [ -s "$out/terminal-window.pid" ] && kill "$(cat "$out/terminal-window.pid")" 2>/dev/null
    orca_stop
    if [ "$fails" -eq 0 ]; then rm -rf "$out"; else echo "(Orca's log and the program's: $out)" >&2; fi
}
trap finish EXIT
# say PATTERN: a step of a walk, which ends the walk when Orca does not say it (a program that no
# longer answers would make every later step wait in vain).
say() { orca_expect "$1"; }

# A program folder of this run's own: choosing a skin writes its configuration there.
stage=$out/stage
cp -a "$source_stage" "$stage"
rm -f "$stage/quarnelboxconf.txt"
files=$out/files
mkdir -p "$files/chosen folder" "$out/bin"
head -c 3000 /dev/urandom >"$files/video.avi"
head -c 3000 /dev/urandom >"$files/other.bin"
# A terminal that shows a window of its own, which takes the keyboard and stays, and fails as
# xterm does in a Wayland session without X11 (its window's process id in terminal-window.pid).
cat >"$out/bin/xterm" <<EOT
#!/bin/sh
/usr/bin/xmessage -timeout 120 "terminal" 2>/dev/null &
echo \$! > "$out/terminal-window.pid"
i=0
until /usr/bin/xdotool search --onlyvisible --class Xmessage >/dev/null 2>&1 || [ \$i -ge 300 ]; do
    /bin/sleep 0.1; i=\$((i + 1))
done
echo "xterm: Xt error: Can't open display: :77" >&2
exit 1
EOT
chmod +x "$out/bin/xterm"
# Moving through a path
walk_path() {
    app_start "$files/video.avi" || return 1
    say '^Input File: text\.$' || return 1
    say "^$files/video" || return 1
    press End
    press ctrl+Left; say '^avi$' || return 1
    press ctrl+Left; say '^\.$' || return 1
    press ctrl+Left; say '^video$' || return 1
    press ctrl+Left; say '^/$' || return 1
    press ctrl+Left; say '^files$' || return 1
    press Left; say '^slash $|^slash$|^/$' || return 1
    press Right; say '^f$' || return 1
    # Orca says what the caret moved over, or the separator it stopped after: its choice.
    press ctrl+Right; say '^(f?iles/?|/)$' || return 1
    press Tab; say '^Choose the input file push button\.$' || return 1
    press shift+Tab; say '^Input File: text\.$' || return 1
    say "^$files/video\.avi( selected)?\.$" || return 1  # whole, to its last character
}

# The dialogs
walk_dialogs() {
    app_start "$files/video.avi" || return 1
    say "^$files/video" || return 1
    press Tab; say '^Choose the input file push button\.$' || return 1
    press space; say '^File name: text\.$' || return 1
    say '^video\.avi\.$' || return 1
    press ctrl+a; xdotool type --delay 5 "$files/other.bin"; press Return
    say '^Quarnelbox\.$' || return 1; say '^Choose the input file push button\.$' || return 1
    press Tab; say '^Output Path \(optional\): text\.$' || return 1
    press Tab; say '^Choose the output folder push button\.$' || return 1
    press space; say '^Directory: text\.$' || return 1
    press ctrl+a; xdotool type --delay 5 "$files/chosen folder/"; press Return
    say '^Quarnelbox\.$' || return 1; say '^Choose the output folder push button\.$' || return 1
    press shift+Tab; say "^Output Path \(optional\): text\.$" || return 1
    say "^$files/chosen folder/?( selected)?\.$" || return 1
    press shift+Tab shift+Tab; say '^Input File: text\.$' || return 1
    say "^$files/other\.bin( selected)?\.$" || return 1
    # The Compare panel, and its field's browse button.
    press shift+Tab shift+Tab shift+Tab; say '^Compare page tab\.$' || return 1
    press space; say 'selected' || return 1
    press shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab
    say '^Choose the file to compare with push button\.$' || return 1
    press space; say '^File name: text\.$' || return 1
    xdotool type --delay 5 "$files/video.avi"; press Return
    say '^Quarnelbox\.$' || return 1; say '^Choose the file to compare with push button\.$' || return 1
    press shift+Tab; say '^File to compare: text\.$' || return 1
    say "^$files/video\.avi( selected)?\.$" || return 1
    # The skin dialog, its file name heard whole.
    for _ in 1 2 3 4 5 6 7; do press Tab; done
    say '^Choose skin push button\.$' || return 1
    press space; say '^File name: text\.$' || return 1
    say '^skin\.txt\.$' || return 1
    press ctrl+a; xdotool type --delay 5 "$stage/skins/midnight/skin.txt"; press Return
    say '^Quarnelbox\.$' || return 1; say '^Choose skin push button\.$' || return 1
}

# A message box that opens while a window of the terminal has the keyboard
walk_box() {
    app_start "$files/video.avi" || return 1
    say "^$files/video" || return 1
    for _ in 1 2 3 4 5 6 7 8 9; do press Tab; done
    say '^Split push button\.$' || return 1
    press space
    say '^alert Quarnelbox\.$' || return 1
    say "^The terminal $out/bin/xterm ended without starting console/$split_tool \(exit status 1\): +xterm: Xt error: Can't open display: :77\.$" || return 1
    press Return; say '^Quarnelbox\.$' || return 1; say '^Split push button\.$' || return 1
    kill "$(cat "$out/terminal-window.pid")"
}

# No terminal
walk_no_terminal() {
    app_start "$files/video.avi" || return 1
    say "^$files/video" || return 1
    for _ in 1 2 3 4 5 6 7 8 9; do press Tab; done
    say '^Split push button\.$' || return 1
    press space
    say '^alert Quarnelbox\.$' || return 1
    say "^No terminal found to run console/$split_tool in; looked for x-terminal-emulator, .*, foot\\. Install one of them to see the tool at work\\.\$" || return 1
}

orca_start || exit 1
walks=("${@:3}")
[ ${#walks[@]} -gt 0 ] || walks=(path dialogs box no-terminal)
for walk in "${walks[@]}"; do
    app_env=(PATH="$out/bin")
    [ "$walk" = no-terminal ] && app_env=(PATH="$out/no terminal")
    if ! orca_launch "$walk" || ! "walk_${walk//-/_}"; then
        echo "FAIL: the walk '$walk'" >&2
        fails=$((fails + 1))
    fi
    app_stop
    orca_quit
done

[ "$fails" -eq 0 ] || { echo "$fails walk(s) failed" >&2; exit 1; }
echo "Orca said what was expected at every step"
