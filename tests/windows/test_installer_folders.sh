#!/usr/bin/env bash
# The install folder as typed and as used, and what the uninstall may touch, under wine in a fresh
# prefix of its own (BUILD_DIR/installer-folders-test) on a virtual display:
# - /D= with "..", the long-path prefix "\\?\", "/" and a "\" at the end: installed into the
#   folder as Windows reads it, which the uninstall entry and the commands name, without making
#   the folders the name only passes through; the quiet uninstall then removes the folders the
#   install made, and leaves every file, folder and registry value as before the install;
# - links in skins\ (wine takes a Unix symbolic link in drive_c for a folder link, a reparse
#   point; its mklink /J and /D make none): a skin linked in, a link inside a skin the user
#   added, and one of our skin folders replaced by a link. Answered Yes to removing the added
#   skins, the uninstaller removes what is in the folder and follows no link: every file the
#   links lead to stays. (Wine cannot remove a folder link, so the links themselves stay here;
#   on Windows RMDir takes them away.)
#   test_installer_folders.sh BUILD_DIR VERSION
set -euo pipefail
if [ -z "${QUARNEL_INSTALLER_DISPLAY:-}" ]; then
  exec env QUARNEL_INSTALLER_DISPLAY=1 xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" "$@"
fi
source "$(dirname "$0")/installer_test_lib.sh" installer-folders-test "$1" "$2"

# quiet_uninstall: the uninstall entry's quiet command, run as "Installed apps" runs it.
quiet_uninstall() {
  local quiet
  quiet=$(reg_value "$uninstall_key" QuietUninstallString) || fail "no QuietUninstallString"
  [[ $quiet =~ ^\"([^\"]+)\"\ /S$ ]] || fail "QuietUninstallString [$quiet] is not \"PROGRAM\" /S"
  wine "${BASH_REMATCH[1]}" /S || fail "the quiet uninstall ended with status $?"
  wineserver -w
}

# --- folder names as typed (TYPED|AS WINDOWS READS IT|THE FOLDERS MADE ABOVE IT)
while IFS='|' read -r typed canonical made; do
  snapshot "$work/snapshot.before"
  run_setup "/S /D=$typed" || fail "setup /S /D=$typed ended with status $?"
  [ -f "$(unix_path "$canonical")/Quarnelbox.exe" ] || fail "/D=$typed installed nothing in $canonical"
  for passed_through in 'C:\w' 'C:\rel'; do
    [ ! -e "$(unix_path "$passed_through")" ] || fail "/D=$typed made $passed_through"
  done
  expect_value "$uninstall_key" InstallLocation "$canonical"
  expect_value "$uninstall_key" UninstallString "\"$canonical\\$uninstaller\""
  expect_value "$uninstall_key" CreatedParentFolders "$(printf 'dword:%08x' "$made")"
  expect_value "$classes\\*\\shell\\Quarnelbox\\command" "" "\"$canonical\\Quarnelbox.exe\" \"%1\""
  quiet_uninstall
  expect_unchanged "$work/snapshot.before" "installing into /D=$typed and uninstalling"
done <<'EOF'
C:\w\..\rel\..\Norm\Q|C:\Norm\Q|1
\\?\C:\Long form\Deep\Quarnelbox|C:\Long form\Deep\Quarnelbox|2
C:/Slashes/./Quarnelbox|C:\Slashes\Quarnelbox|1
EOF

# --- links in skins\, and the uninstaller's window answered Yes
run_setup /S || fail "setup /S ended with status $?"
outside="$(unix_path 'C:\Outside')"
mkdir -p "$outside/linked skin" "$outside/assets"
printf 'Linked\r\na skin kept elsewhere\r\n' >"$outside/linked skin/skin.txt"
cp "$inst/skins/midnight/skin.png" "$outside/linked skin/skin.png"
printf 'picture' >"$outside/assets/extra.png"
cp -r "$inst/skins/meadow" "$outside/meadow copy"
ln -s "$outside/linked skin" "$inst/skins/linked"
mkdir -p "$inst/skins/mine"
printf 'Mine\r\nmy own skin\r\n' >"$inst/skins/mine/skin.txt"
cp "$inst/skins/midnight/skin.png" "$inst/skins/mine/skin.png"
ln -s "$outside/assets" "$inst/skins/mine/assets"
rm -r "$inst/skins/meadow"
ln -s "$outside/meadow copy" "$inst/skins/meadow"
(cd "$outside" && find . -type f -exec md5sum {} + | LC_ALL=C sort) >"$work/outside.before"
[ "$(wc -l <"$work/outside.before")" -gt 5 ] || fail "the files outside were not made"

uninstall_in_window_saying_yes "$inst_win\\$uninstaller"

diff -u "$work/outside.before" <(cd "$outside" && find . -type f -exec md5sum {} + | LC_ALL=C sort) ||
  fail "the uninstall deleted or changed files outside its folder, through a link"
# In the folder, nothing is left but the links (find does not follow them).
left=$(cd "$inst" && find . -mindepth 1 ! -type d ! -type l | LC_ALL=C sort)
[ -z "$left" ] || fail "the uninstall answered Yes left files: $left"
[ ! -e "$inst/skins/mine/skin.txt" ] || fail "the user's own skin stayed"
! reg_value "$uninstall_key" DisplayName >/dev/null || fail "the uninstall left its entry"

passed=1
echo "installer folders: /D= made canonical, made folders removed; links in skins\\ not followed"
