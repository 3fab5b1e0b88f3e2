#!/bin/bash
# What Orca says over the window, judged from its speech log: the fields heard whole, moving by
# word and by character through a path, the speech after every file and folder dialog (focus and
# activation back at the control that opened it), and a message box that opens while another
# window has the keyboard read whole. See orca_session.sh for how it runs.
#   orca_speech.sh STAGE_FOLDER
# Exit 77 (skipped) when Orca or what it needs is not installed.
set -u
source_stage=$(realpath "$1")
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
    orca_stop
    if [ "$fails" -eq 0 ]; then rm -rf "$out"; else echo "(Orca's log and the program's: $out)" >&2; fi
}
trap finish EXIT
check() {  # check NAME COMMAND...: a step of a walk
    if "$@"; then return 0; fi
    echo "FAIL in $walk: $*" >&2
    fails=$((fails + 1))
    return 1
}

# A program folder of this run's own: choosing a skin writes its configuration there.
stage=$out/stage
cp -a "$source_stage" "$stage"
rm -f "$stage/quarnelboxconf.txt"
files=$out/files
mkdir -p "$files/chosen folder" "$out/bin"
head -c 3000 /dev/urandom >"$files/video.avi"
head -c 3000 /dev/urandom >"$files/other.bin"
# A terminal that shows a window of its own, which takes the keyboard, then fails as xterm does
# in a Wayland session without X11.
cat >"$out/bin/xterm" <<'EOT'
#!/bin/sh
/usr/bin/xmessage -timeout 2 "terminal" 2>/dev/null
echo "xterm: Xt error: Can't open display: :77" >&2
exit 1
EOT
chmod +x "$out/bin/xterm"
orca_start || exit 1
app_env=(PATH="$out/bin")

walk="moving through a path"
app_start "$files/video.avi" || exit 1
check orca_expect '^Input File: text\.$'
check orca_expect "^$files/video\.avi\.$"  # whole, to its last character
press End
press ctrl+Left; check orca_expect '^avi$'
press ctrl+Left; check orca_expect '^\.$'
press ctrl+Left; check orca_expect '^video$'
press ctrl+Left; check orca_expect '^/$'
press ctrl+Left; check orca_expect '^files$'
press Left; check orca_expect '^slash $|^slash$|^/$'
press Right; check orca_expect '^f$'
press ctrl+Right; check orca_expect '^iles$|^files$'
press Tab; check orca_expect '^Choose the input file push button\.$'
press shift+Tab; check orca_expect '^Input File: text\.$'
check orca_expect "^$files/video\.avi"
app_stop

walk="the dialogs"
app_start "$files/video.avi" || exit 1
check orca_expect "^$files/video\.avi\.$"
press Tab; check orca_expect '^Choose the input file push button\.$'
press space; check orca_expect '^File name: text\.$'
check orca_expect '^video\.avi\.$'
press ctrl+a; xdotool type --delay 5 "$files/other.bin"; press Return
check orca_expect '^Quarnelbox\.$' && check orca_expect '^Choose the input file push button\.$'
press Tab; check orca_expect '^Output Path \(optional\): text\.$'
press Tab; check orca_expect '^Choose the output folder push button\.$'
press space; check orca_expect '^Directory: text\.$'
press ctrl+a; xdotool type --delay 5 "$files/chosen folder/"; press Return
check orca_expect '^Quarnelbox\.$' && check orca_expect '^Choose the output folder push button\.$'
press shift+Tab; check orca_expect "^Output Path \(optional\): text\.$"
check orca_expect "^$files/chosen folder/?( selected)?\.$"
press shift+Tab shift+Tab; check orca_expect '^Input File: text\.$'
check orca_expect "^$files/other\.bin( selected)?\.$"
# The Compare panel, and its field's browse button.
press shift+Tab shift+Tab shift+Tab; check orca_expect '^Compare page tab\.$'
press space; check orca_expect 'selected'
press shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab
check orca_expect '^Choose the file to compare with push button\.$'
press space; check orca_expect '^File name: text\.$'
xdotool type --delay 5 "$files/video.avi"; press Return
check orca_expect '^Quarnelbox\.$' && check orca_expect '^Choose the file to compare with push button\.$'
press shift+Tab; check orca_expect '^File to compare: text\.$'
check orca_expect "^$files/video\.avi( selected)?\.$"
# The skin dialog, its file name heard whole.
for _ in 1 2 3 4 5 6 7; do press Tab; done
check orca_expect '^Choose skin push button\.$'
press space; check orca_expect '^File name: text\.$'
check orca_expect '^skin\.txt\.$'
press ctrl+a; xdotool type --delay 5 "$stage/skins/midnight/skin.txt"; press Return
check orca_expect '^Quarnelbox\.$' && check orca_expect '^Choose skin push button\.$'
app_stop

walk="a message box over another window"
app_start "$files/video.avi" || exit 1
check orca_expect "^$files/video\.avi\.$"
for _ in 1 2 3 4 5 6 7 8 9; do press Tab; done
check orca_expect '^Split push button\.$'
press space
check orca_expect '^alert Quarnelbox\.$'
check orca_expect "^The terminal $out/bin/xterm ended without starting console/pieceout \(exit status 1\): +xterm: Xt error: Can't open display: :77\.$"
press Return; check orca_expect '^Quarnelbox\.$' && check orca_expect '^Split push button\.$'
app_stop

walk="no terminal"
app_env=(PATH="$out/no terminal")
app_start "$files/video.avi" || exit 1
check orca_expect "^$files/video\.avi\.$"
for _ in 1 2 3 4 5 6 7 8 9; do press Tab; done
check orca_expect '^Split push button\.$'
press space
check orca_expect '^alert Quarnelbox\.$'
check orca_expect '^No terminal found to run console/pieceout in; looked for x-terminal-emulator, .*, foot\. Install one of them to see the tool at work\.$'
app_stop

[ "$fails" -eq 0 ] || { echo "$fails step(s) failed" >&2; exit 1; }
echo "Orca said what was expected at every step"
