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
build="$(realpath "$1")"
version=$2
probe=$3
work="$build/installer-test"
rm -rf "$work"
mkdir -p "$work"
# Greek names must reach wine as such; wine's menu builder would copy the shortcut into this
# machine's own menus, and wine makes the menu folders in the user's XDG folders.
export LC_ALL=C.UTF-8 WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="winemenubuilder.exe=d"
export XDG_DATA_HOME="$work/xdg/data" XDG_CONFIG_HOME="$work/xdg/config"
unset WINEPATH
passed=
cleanup() {
  wineserver -k 2>/dev/null || true
  [ -z "$passed" ] || rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; echo "(the prefix stays in $WINEPREFIX)" >&2; exit 1; }

cmake --build "$build" --target quarnel_installer >"$work/build.log" 2>&1 ||
  { cat "$work/build.log"; fail "building the installer"; }
setup="$build/package/Quarnelbox-$version-setup.exe"
made_from="$build/installer/files"  # the program folder the installer holds
[ -f "$setup" ] || fail "no $setup"
[ -f "$made_from/Quarnelbox.exe" ] || fail "no program folder in $made_from"

wineboot --init >/dev/null 2>&1 || fail "wineboot"
windows_variable() { wine cmd /c "echo %$1%" 2>/dev/null | tr -d '\r'; }
unix_path() { winepath -u "$1" 2>/dev/null; }
windows_path() { winepath -w "$1" 2>/dev/null; }
inst_win="$(windows_variable LOCALAPPDATA)\\Programs\\Quarnelbox"
inst="$(unix_path "$inst_win")"
link_win="$(windows_variable APPDATA)\\Microsoft\\Windows\\Start Menu\\Programs\\Quarnelbox.lnk"
link="$(unix_path "$link_win")"
uninstaller="Uninstall Quarnelbox.exe"
classes='HKCU\Software\Classes'
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quarnelbox'

# Every key and value under the user's classes and uninstall entries (but the classes key itself,
# which a fresh prefix may lack and Windows always has).
registry() {
  { wine reg query "$classes" /s; wine reg query "${uninstall_key%\\*}" /s; } 2>/dev/null |
    tr -d '\r' | grep -v -x -e '' -e 'reg: .*' -e 'HKEY_CURRENT_USER\\Software\\Classes' || true
}
# reg_value KEY NAME: the value's data ("" names the key's default value), as `reg export` writes
# it (strings unescaped, dword:XXXXXXXX), which keeps every character; status 1 when missing.
reg_value() {
  local file="$work/value.reg" want line section=0
  if [ -z "$2" ]; then want='@='; else want="\"$2\"="; fi
  rm -f "$file"
  wine reg export "$1" "$(windows_path "$file")" /y >/dev/null 2>&1 || return 1
  while IFS= read -r line; do
    line=${line%$'\r'}
    if [[ $line == \[* ]]; then section=$((section + 1)); continue; fi
    [ "$section" = 1 ] && [[ $line == "$want"* ]] || continue
    line=${line#"$want"}
    if [[ $line == \"*\" ]]; then
      line=$(printf '%s' "${line:1:${#line}-2}" | sed 's/\\\\/\x01/g; s/\\"/"/g; s/\x01/\\/g')
    fi
    printf '%s' "$line"
    return 0
  done < <(iconv -f UTF-16 -t UTF-8 "$file")
  return 1
}
expect_value() {  # KEY NAME DATA
  local data
  data=$(reg_value "$1" "$2") || fail "no value ${2:-(default)} in $1"
  [ "$data" = "$3" ] || fail "$1 ${2:-(default)} is [$data], expected [$3]"
}
registry_file_names_us() { wineserver -w; grep -qi quarnelbox "$WINEPREFIX/user.reg" "$WINEPREFIX/system.reg"; }

# Waits for the program's window; prints its id. The program must not have ended.
front_window() {
  local window
  for _ in $(seq 1 150); do
    window=$(xdotool search --onlyvisible --name '^Quarnelbox$' 2>/dev/null | head -n 1) || true
    [ -n "$window" ] && { echo "$window"; return 0; }
    sleep 0.2
  done
  return 1
}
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
close_program() {
  wine taskkill /f /im Quarnelbox.exe >/dev/null 2>&1 || true
  for _ in $(seq 1 50); do
    xdotool search --onlyvisible --name '^Quarnelbox$' >/dev/null 2>&1 || return 0
    sleep 0.2
  done
  fail "Quarnelbox.exe did not end"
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
# /D= comes last and unquoted, also with blanks, as typed in a Command Prompt (the command line
# wine would build from separate words quotes it, and the installer then takes it for no /D=).
setup_copy_win='C:\Quarnelbox-setup.exe'
cp "$setup" "$(unix_path "$setup_copy_win")"
status=0
wine cmd /c "$setup_copy_win /S /D=$tools_win" || status=$?
wineserver -w
[ "$status" = 2 ] || fail "setup into a folder holding another Qt6Core.dll ended with status $status, not 2"
[ "$(ls -A "$tools")" = Qt6Core.dll ] && [ "$(cat "$tools/Qt6Core.dll")" = $'another program\r' ] ||
  fail "the refused install changed $tools_win"
! reg_value "$uninstall_key" DisplayName >/dev/null || fail "the refused install made an uninstall entry"

# --- /D= into a folder of its own, then the uninstaller's window: asked, the user's files go too
rm "$tools/Qt6Core.dll"
wine cmd /c "$setup_copy_win /S /D=$tools_win\\Quarnelbox" || fail "setup /D= ended with status $?"
wineserver -w
[ -f "$tools/Quarnelbox/Quarnelbox.exe" ] || fail "/D= installed nothing in $tools_win\\Quarnelbox"
expect_value "$uninstall_key" InstallLocation "$tools_win\\Quarnelbox"
printf 'x\r\n' >"$tools/Quarnelbox/quarnelboxconf.txt"
mkdir -p "$tools/Quarnelbox/skins/mine" && printf 'Mine\r\n' >"$tools/Quarnelbox/skins/mine/skin.txt"
# (It copies itself to the temporary folder and runs from there, so its first process ends at once.)
wine "$tools_win\\Quarnelbox\\$uninstaller" &
# uninstaller_windows COUNT: waits until COUNT windows of the uninstaller show; prints their ids.
uninstaller_windows() {
  local ids
  for _ in $(seq 1 100); do
    ids=$(xdotool search --onlyvisible --name '^Quarnelbox Uninstall' 2>/dev/null) || ids=
    [ "$(printf '%s' "$ids" | grep -c .)" = "$1" ] && { printf '%s\n' "$ids"; return 0; }
    sleep 0.2
  done
  fail "not $1 uninstaller windows: [$ids]"
}
# The confirmation page, whose default button is Uninstall; the question, answered Yes; the last
# page, whose default button is Close.
main=$(uninstaller_windows 1)
sleep 1
xdotool windowfocus "$main" key Return
question=$(uninstaller_windows 2 | grep -vx "$main")
sleep 0.5
xdotool windowfocus "$question" key y
uninstaller_windows 1 >/dev/null
sleep 1
xdotool windowfocus "$main" key Return
uninstaller_windows 0 >/dev/null
wineserver -w
[ ! -e "$tools/Quarnelbox" ] || { find "$tools/Quarnelbox"; fail "answered yes, the uninstaller left files"; }
[ -d "$tools" ] || fail "the uninstaller removed the folder above its own"
diff -u "$work/registry.before" <(registry) || fail "the uninstaller's window left registry keys or values"

passed=1
echo "installer $(basename "$setup"): $(stat -c %s "$setup") bytes; installed, opened by the verb and" \
     "Open with, upgraded and uninstalled under wine"
