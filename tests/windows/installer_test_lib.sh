# What the installer tests share; sourced by each of them, with the test's own name:
#   source installer_test_lib.sh NAME BUILD_DIR VERSION
# The test runs in a fresh wine prefix of its own (BUILD_DIR/NAME, removed when the test passes,
# kept when it fails) on a virtual display (the test starts itself again under xvfb-run first);
# this builds the installer and gives the helpers below.
build="$(realpath "$2")"
version=$3
work="$build/$1"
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
lists="$build/installer"            # the installer's file lists
made_from="$build/installer/files"  # the program folder the installer holds
[ -f "$setup" ] || fail "no $setup"
[ -f "$made_from/Quarnelbox.exe" ] || fail "no program folder in $made_from"

wineboot --init >/dev/null 2>&1 || fail "wineboot"
# Keys every Windows has, which a fresh prefix may lack: the install would otherwise make them.
for key in 'HKCU\Software\Classes' 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall'; do
  wine reg add "$key" /f >/dev/null 2>&1 || fail "reg add $key"
done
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
# /D= comes last and unquoted, also with blanks, as typed in a Command Prompt (the command line
# wine would build from separate words quotes it, and the installer then takes it for no /D=):
# so the setup is run through cmd from a name without blanks.
setup_copy_win='C:\Quarnelbox-setup.exe'
cp "$setup" "$(unix_path "$setup_copy_win")"
# run_setup ARGUMENTS: the setup with that command line; its exit status (it has ended then).
run_setup() { wine cmd /c "$setup_copy_win $*"; }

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

# snapshot FILE: every file and folder of the prefix's drive C: (a file with its size, time and
# checksum) and the user's whole registry, as `reg export` writes it: what "nothing changed" is
# held to. Left out: the temporary folders, where the setup unpacks itself, wine's own Windows
# folder, and the keys wine keeps for itself (Software\Wine, which it rewrites as programs
# start). (Programs may run meanwhile: no `wineserver -w`.)
snapshot() {
  {
    (cd "$WINEPREFIX/drive_c" &&
      entries() { find . -path ./windows -prune -o -path '*/Temp' -prune -o "$@"; } &&
      { entries -type d -printf 'folder %p\n'
        entries -type l -printf 'link %p -> %l\n'
        entries -type f -printf 'file %p %s %T@\n'
        entries -type f -print0 | xargs -0 -r md5sum; } | LC_ALL=C sort)
    wine reg export HKCU "$(windows_path "$work/hkcu.reg")" /y >/dev/null 2>&1 || echo "reg export failed"
    iconv -f UTF-16 -t UTF-8 "$work/hkcu.reg" | tr -d '\r' |
      awk '/^\[/ { wine = index($0, "[HKEY_CURRENT_USER\\Software\\Wine") == 1 } !wine'
  } >"$1"
}
# expect_unchanged BEFORE WHAT: the prefix and registry are as the snapshot BEFORE holds them.
expect_unchanged() {
  snapshot "$work/snapshot.after"
  diff -u "$1" "$work/snapshot.after" >"$work/snapshot.diff" ||
    { head -n 40 "$work/snapshot.diff" >&2; fail "$2 changed the files or the registry"; }
}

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
close_program() {
  wine taskkill /f /im Quarnelbox.exe >/dev/null 2>&1 || true
  for _ in $(seq 1 50); do
    xdotool search --onlyvisible --name '^Quarnelbox$' >/dev/null 2>&1 || return 0
    sleep 0.2
  done
  fail "Quarnelbox.exe did not end"
}
# windows_named COUNT PATTERN: waits until COUNT visible windows have a name matching PATTERN;
# prints their ids.
windows_named() {
  local ids
  for _ in $(seq 1 100); do
    ids=$(xdotool search --onlyvisible --name "$2" 2>/dev/null) || ids=
    [ "$(printf '%s' "$ids" | grep -c .)" = "$1" ] && { printf '%s\n' "$ids"; return 0; }
    sleep 0.2
  done
  fail "not $1 windows named $2: [$ids]"
}
# press_and_answer TITLE WINDOW KEY ANSWER LEFT: presses KEY in the window WINDOW, waits for the
# dialog (another window named TITLE) that this opens over it, presses ANSWER there, and waits
# until LEFT windows named TITLE are left.
press_and_answer() {
  local dialog
  sleep 1
  xdotool windowfocus "$2" key "$3"
  dialog=$(windows_named 2 "$1" | grep -vx "$2")
  sleep 0.5
  xdotool windowfocus "$dialog" key "$4"
  windows_named "$5" "$1" >/dev/null
}
# uninstall_in_window_saying_yes UNINSTALLER: runs the uninstaller (a Windows name) with its window:
# the confirmation page, whose default button is Uninstall; the question whether the user's
# settings and skins go too, answered Yes; the last page, whose default button is Close.
uninstall_in_window_saying_yes() {
  local main
  # (It copies itself to the temporary folder and runs from there, so its first process ends at once.)
  wine "$1" &
  main=$(windows_named 1 '^Quarnelbox Uninstall')
  press_and_answer '^Quarnelbox Uninstall' "$main" Return y 1
  sleep 1
  xdotool windowfocus "$main" key Return
  windows_named 0 '^Quarnelbox Uninstall' >/dev/null
  wineserver -w
}
