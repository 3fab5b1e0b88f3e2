#!/usr/bin/env bash
# The Windows installer as a user meets it, under wine in a fresh prefix of its own
# (BUILD_DIR/installer-test, removed when the test passes) on a virtual display:
# - installed with /S: exactly the program folder the installer was made from, plus the
#   uninstaller, in %LOCALAPPDATA%\Programs\Quarnelbox; its registry keys and values and no other
#   key; the Start menu shortcut as the shell reads it, which starts the program in its folder;
#   while the program runs, the uninstaller and an upgrade refuse and change nothing;
# - the context-menu verb and "Open with", run by the shell as Explorer runs them on a file whose
#   name has blanks and Greek letters, and the program started elsewhere with a relative name: it
#   opens with the file's full name in its input field, and uses its own folder all the same;
# - an upgrade (the installer again) keeps the configuration file and the user's own skin;
# - uninstalled with the quiet command of its uninstall key: no file or registry key of ours is
#   left, while a file someone else put there, the configuration and the user's skin stay;
# - a folder holding another program's file of one of our names is refused (/D=), untouched;
# - installed with /D= elsewhere and uninstalled with the window, answering that the settings
#   and skins go too: the folder is gone.
#   test_installer.sh BUILD_DIR VERSION SHELL_PROBE.exe
set -euo pipefail
if [ -z "${QUARNEL_INSTALLER_DISPLAY:-}" ]; then
  exec env QUARNEL_INSTALLER_DISPLAY=1 xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" "$@"
fi
probe=$3
source "$(dirname "$0")/installer_test_lib.sh" installer-test "$1" "$2"

registry_file_names_us() { wineserver -w; grep -qi quarnelbox "$WINEPREFIX/user.reg" "$WINEPREFIX/system.reg"; }

# The text of the window's input field, through the clipboard: click into it, select it all, copy.
input_field_text() {
  local window=$1 text
  xdotool mousemove --window "$window" 200 67 click 1
  sleep 0.5
  xdotool key End shift+Home ctrl+c
  for _ in $(seq 1 25); do
    sleep 0.2
    text=$(xclip -o -selection clipboard 2>/dev/null) && [ -n "$text" ] && { printf '%s' "$text"; return 0; }
  done
  return 1
}
# expect_opened FILE HOW: the program started (HOW) on FILE shows the file's full Windows name in
# its input field; it keeps its configuration in its own folder, never beside the file: it makes
# a missing one there at its start.
expect_opened() {
  local file_win window text
  file_win=$(windows_path "$1")
  window=$(front_window) || fail "$2: no window named Quarnelbox"
  text=$(input_field_text "$window") || fail "$2: nothing copied from the input field"
  [ "$text" = "$file_win" ] || fail "$2: the input field holds [$text], expected [$file_win]"
  close_program
  [ ! -e "$(dirname "$1")/quarnelboxconf.txt" ] || fail "$2: quarnelboxconf.txt written beside the file"
  [ -f "$inst/quarnelboxconf.txt" ] || fail "$2: the program did not use its own folder"
}
# open_by_shell CLASS_KEY VERB FILE: the shell runs the verb on FILE from the file's folder, as
# Explorer does.
open_by_shell() {
  rm -f "$inst/quarnelboxconf.txt"
  printf '' | xclip -selection clipboard
  wine "$probe" verb "$1" "$2" "$(windows_path "$3")" "$(windows_path "$(dirname "$3")")" ||
    fail "the shell did not run $2 of $1"
  expect_opened "$3" "$2 of $1"
}

registry >"$work/registry.before"
# The folders above the program folder that the install makes (a fresh prefix may lack Programs).
made=0
for folder in "$(dirname "$inst")" "$(dirname "$(dirname "$inst")")"; do [ -d "$folder" ] || made=$((made + 1)); done

# --- a silent install into the default folder
wine "$setup" /S || fail "setup /S ended with status $?"
wineserver -w
[ -d "$inst" ] || fail "nothing installed in $inst_win"
diff -r "$made_from" "$inst" >"$work/files.diff" || true
[ "$(cat "$work/files.diff")" = "Only in $inst: $uninstaller" ] ||
  { cat "$work/files.diff"; fail "the installed files differ from the program folder plus $uninstaller"; }

exe="\"$inst_win\\Quarnelbox.exe\""
icon="$inst_win\\Quarnelbox.exe,0"
expect_value "$classes\\Applications\\Quarnelbox.exe" FriendlyAppName Quarnelbox
expect_value "$classes\\Applications\\Quarnelbox.exe\\DefaultIcon" "" "$icon"
expect_value "$classes\\Applications\\Quarnelbox.exe\\shell\\open\\command" "" "$exe \"%1\""
expect_value "$classes\\*\\OpenWithList\\Quarnelbox.exe" "" ""
expect_value "$classes\\*\\shell\\Quarnelbox" "" "Open with Quarnelbox"
expect_value "$classes\\*\\shell\\Quarnelbox" Icon "$icon"
expect_value "$classes\\*\\shell\\Quarnelbox\\command" "" "$exe \"%1\""
size_kib=$(( ($(find "$made_from" -type f -printf '%s+') 1023) / 1024 ))
expect_value "$uninstall_key" DisplayName Quarnelbox
expect_value "$uninstall_key" DisplayVersion "$version"
expect_value "$uninstall_key" Publisher "The Quarnelbox developers"
expect_value "$uninstall_key" DisplayIcon "$icon"
expect_value "$uninstall_key" EstimatedSize "$(printf 'dword:%08x' "$size_kib")"
expect_value "$uninstall_key" InstallLocation "$inst_win"
expect_value "$uninstall_key" UninstallString "\"$inst_win\\$uninstaller\""
expect_value "$uninstall_key" QuietUninstallString "\"$inst_win\\$uninstaller\" /S"
expect_value "$uninstall_key" CreatedParentFolders "$(printf 'dword:%08x' "$made")"
# No other key: in particular no file type's own key, so no type's default opener changed.
diff <(grep '^HKEY' "$work/registry.before" | sort) <(registry | grep '^HKEY' | sort) |
  sed -n 's/^> //p' >"$work/keys.added" || true
diff -u - "$work/keys.added" <<'EOF' || fail "the install added other registry keys than ours"
HKEY_CURRENT_USER\Software\Classes\*
HKEY_CURRENT_USER\Software\Classes\*\OpenWithList
HKEY_CURRENT_USER\Software\Classes\*\OpenWithList\Quarnelbox.exe
HKEY_CURRENT_USER\Software\Classes\*\shell
HKEY_CURRENT_USER\Software\Classes\*\shell\Quarnelbox
HKEY_CURRENT_USER\Software\Classes\*\shell\Quarnelbox\command
HKEY_CURRENT_USER\Software\Classes\Applications
HKEY_CURRENT_USER\Software\Classes\Applications\Quarnelbox.exe
HKEY_CURRENT_USER\Software\Classes\Applications\Quarnelbox.exe\DefaultIcon
HKEY_CURRENT_USER\Software\Classes\Applications\Quarnelbox.exe\shell
HKEY_CURRENT_USER\Software\Classes\Applications\Quarnelbox.exe\shell\open
HKEY_CURRENT_USER\Software\Classes\Applications\Quarnelbox.exe\shell\open\command
HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quarnelbox
EOF

# --- the Start menu shortcut, as the shell reads it, and what it starts
[ -f "$link" ] || fail "no Start menu shortcut $link_win"
wine "$probe" shortcut "$link_win" "$(windows_path "$work")\\link.txt" || fail "the shell cannot read $link_win"
diff -u - <(tr -d '\r' <"$work/link.txt") <<EOF || fail "the shortcut differs"
target=$inst_win\\Quarnelbox.exe
arguments=
folder=$inst_win
icon=$icon
EOF
(cd "$work" && wine start "$link_win") || fail "wine start $link_win"
front_window >/dev/null || fail "the shortcut opened no window named Quarnelbox"
for _ in $(seq 1 50); do [ -f "$inst/quarnelboxconf.txt" ] && break; sleep 0.2; done
[ -f "$inst/quarnelboxconf.txt" ] || fail "started from the shortcut, the program made no quarnelboxconf.txt in its folder"
# While it runs, the uninstaller removes nothing (_?= keeps it in place, so its status comes back).
registry >"$work/registry.installed"
status=0
wine "$inst_win\\$uninstaller" /S "_?=$inst_win" || status=$?
[ "$status" = 2 ] || fail "the uninstaller ended with status $status while Quarnelbox.exe ran, not 2"
diff -r "$made_from" "$inst" | grep -v -x -e "Only in $inst: $uninstaller" -e "Only in $inst: quarnelboxconf.txt" &&
  fail "the uninstaller removed files while Quarnelbox.exe ran"
diff -u "$work/registry.installed" <(registry) || fail "the uninstaller changed the registry while Quarnelbox.exe ran"
[ -f "$link" ] || fail "the uninstaller removed the shortcut while Quarnelbox.exe ran"
status=0
wine "$setup" /S || status=$?
[ "$status" = 2 ] || fail "an upgrade ended with status $status while Quarnelbox.exe ran, not 2"
diff -r "$made_from" "$inst" | grep -v -x -e "Only in $inst: $uninstaller" -e "Only in $inst: quarnelboxconf.txt" &&
  fail "an upgrade removed files while Quarnelbox.exe ran"
diff -u "$work/registry.installed" <(registry) || fail "an upgrade changed the registry while Quarnelbox.exe ran"
close_program

# --- the context-menu verb and "Open with" on a name with blanks and Greek letters
mkdir -p "$work/Τα αρχεία μου"
greek="$work/Τα αρχεία μου/Ωμέγα λάμδα 1.bin"
printf 'data' >"$greek"
open_by_shell 'Software\Classes\*' Quarnelbox "$greek"
odd="$work/Τα αρχεία μου/a & b %PATH% ^x.txt"
printf 'data' >"$odd"
open_by_shell 'Software\Classes\Applications\Quarnelbox.exe' open "$odd"
# From a Command Prompt in the file's folder, by a relative name: made absolute.
rm -f "$inst/quarnelboxconf.txt"
printf '' | xclip -selection clipboard
(cd "$(dirname "$greek")" && exec wine "$inst_win\\Quarnelbox.exe" "$(basename "$greek")" >/dev/null 2>&1) &
expect_opened "$greek" "a relative name from another folder"

# --- an upgrade keeps the configuration and the user's own skin
printf '%s\r\n' "$inst_win\\skins\\midnight\\skin.txt" >"$inst/quarnelboxconf.txt"
cp "$inst/quarnelboxconf.txt" "$work/conf.before"
mkdir -p "$inst/skins/mine"
printf 'Mine\r\nmy own skin\r\n' >"$inst/skins/mine/skin.txt"
cp "$inst/skins/midnight/skin.png" "$inst/skins/mine/skin.png"
wine "$setup" /S || fail "the upgrade ended with status $?"
wineserver -w
cmp "$work/conf.before" "$inst/quarnelboxconf.txt" || fail "the upgrade changed quarnelboxconf.txt"
[ -f "$inst/skins/mine/skin.txt" ] && [ -f "$inst/skins/mine/skin.png" ] || fail "the upgrade removed the user's skin"
diff -r "$made_from" "$inst" | sort >"$work/files.diff" || true
diff -u - "$work/files.diff" <<EOF || fail "after the upgrade the program folder differs"
Only in $inst/skins: mine
Only in $inst: $uninstaller
Only in $inst: quarnelboxconf.txt
EOF
expect_value "$uninstall_key" InstallLocation "$inst_win"

# --- the quiet uninstall: ours goes, a file someone else put there and the user's own stay
printf 'not ours\r\n' >"$inst/notes of mine.txt"
quiet=$(reg_value "$uninstall_key" QuietUninstallString) || fail "no QuietUninstallString"
[[ $quiet =~ ^\"([^\"]+)\"\ /S$ ]] || fail "QuietUninstallString [$quiet] is not \"PROGRAM\" /S"
wine "${BASH_REMATCH[1]}" /S || fail "the quiet uninstall ended with status $?"
wineserver -w
diff -u - <(cd "$inst" && find . -mindepth 1 | LC_ALL=C sort) <<'EOF' || fail "the uninstall left other files than the user's"
./notes of mine.txt
./quarnelboxconf.txt
./skins
./skins/mine
./skins/mine/skin.png
./skins/mine/skin.txt
EOF
[ ! -e "$link" ] || fail "the uninstall left the Start menu shortcut"
diff -u "$work/registry.before" <(registry) || fail "the uninstall left registry keys or values"
! registry_file_names_us || fail "the user's registry still names Quarnelbox"

# --- a folder with another program's file named like ours is refused and left alone
tools_win='C:\Εργαλεία tools'
tools="$(unix_path "$tools_win")"
mkdir -p "$tools"
printf 'another program\r\n' >"$tools/Qt6Core.dll"
status=0
run_setup "/S /D=$tools_win" || status=$?
[ "$status" = 2 ] || fail "setup into a folder holding another Qt6Core.dll ended with status $status, not 2"
[ "$(ls -A "$tools")" = Qt6Core.dll ] && [ "$(cat "$tools/Qt6Core.dll")" = $'another program\r' ] ||
  fail "the refused install changed $tools_win"
! reg_value "$uninstall_key" DisplayName >/dev/null || fail "the refused install made an uninstall entry"

# --- /D= into a folder of its own, then the uninstaller's window: asked, the user's files go too
rm "$tools/Qt6Core.dll"
run_setup "/S /D=$tools_win\\Quarnelbox" || fail "setup /D= ended with status $?"
[ -f "$tools/Quarnelbox/Quarnelbox.exe" ] || fail "/D= installed nothing in $tools_win\\Quarnelbox"
expect_value "$uninstall_key" InstallLocation "$tools_win\\Quarnelbox"
printf 'x\r\n' >"$tools/Quarnelbox/quarnelboxconf.txt"
mkdir -p "$tools/Quarnelbox/skins/mine" && printf 'Mine\r\n' >"$tools/Quarnelbox/skins/mine/skin.txt"
# The uninstaller's window, answering that the settings and skins go too.
uninstall_in_window_saying_yes "$tools_win\\Quarnelbox\\$uninstaller"
[ ! -e "$tools/Quarnelbox" ] || { find "$tools/Quarnelbox"; fail "answered yes, the uninstaller left files"; }
[ -d "$tools" ] || fail "the uninstaller removed the folder above its own"
diff -u "$work/registry.before" <(registry) || fail "the uninstaller's window left registry keys or values"

passed=1
echo "installer $(basename "$setup"): $(stat -c %s "$setup") bytes; installed, opened by the verb and" \
     "Open with, upgraded and uninstalled under wine"
