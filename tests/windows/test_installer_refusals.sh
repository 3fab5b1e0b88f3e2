#!/usr/bin/env bash
# A refused install changes nothing, under wine in a fresh prefix of its own
# (BUILD_DIR/installer-refusals-test) on a virtual display. "Nothing" is held to a listing of
# every file and folder of drive C: (size, time, checksum) and the export of the user's whole
# registry, taken before and after:
# - an upgrade over the first installer's install (earlier_install.nsi, whose uninstaller looks
#   for no running program) while its Quarnelbox.exe runs, and while one of its console tools
#   runs: status 2, and the earlier install is whole, shortcut and registry values too; once they
#   have ended, the same upgrade succeeds and keeps the configuration;
# - /D= with a % in the folder's name, which the shell would read in the registered commands, and
#   the default folder in a user's profile folder with a % in its name;
# - /D= naming a folder that holds another program's "Uninstall Quarnelbox.exe";
# - /D= with a name that is not a full path, which NSIS would otherwise drop for the default,
#   with a character Windows does not take (which NSIS would drop), a drive, a folder under a file;
# - the same % folder in the setup's window: its message, and the folder page stays.
#   test_installer_refusals.sh BUILD_DIR VERSION
set -euo pipefail
if [ -z "${QUARNEL_INSTALLER_DISPLAY:-}" ]; then
  exec env QUARNEL_INSTALLER_DISPLAY=1 xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" "$@"
fi
source "$(dirname "$0")/installer_test_lib.sh" installer-refusals-test "$1" "$2"

# --- the default folder when the user's profile folder has a % in its name (given here by the
# user's shell folder of Local AppData, where %LOCALAPPDATA% comes from, and the copy of it that
# the shell keeps in Shell Folders)
explorer='HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer'
mkdir -p "$(unix_path 'C:\users\a 50%\AppData\Local')"
for key in 'User Shell Folders' 'Shell Folders'; do
  wine reg add "$explorer\\$key" /v 'Local AppData' /t REG_SZ /d 'C:\users\a 50%\AppData\Local' /f \
    >/dev/null 2>&1 || fail "reg add $key"
done
snapshot "$work/snapshot.before"
status=0
run_setup /S || status=$?
[ "$status" = 2 ] || fail "setup /S into a profile folder with a % ended with status $status, not 2"
expect_unchanged "$work/snapshot.before" "setup /S into a profile folder with a %"
wine reg add "$explorer\\User Shell Folders" /v 'Local AppData' /t REG_EXPAND_SZ \
  /d '%USERPROFILE%\AppData\Local' /f >/dev/null 2>&1 || fail "reg add User Shell Folders"
wine reg add "$explorer\\Shell Folders" /v 'Local AppData' /t REG_SZ \
  /d "$(windows_variable USERPROFILE)\\AppData\\Local" /f >/dev/null 2>&1 || fail "reg add Shell Folders"
rm -r "$(unix_path 'C:\users\a 50%')"

# --- the first installer's install, made from the same files
makensis -V2 -INPUTCHARSET UTF8 "-DLISTS=$lists" "-DOUTFILE=$work/earlier-setup.exe" \
  "$(dirname "$0")/earlier_install.nsi" >"$work/makensis.log" 2>&1 ||
  { cat "$work/makensis.log"; fail "building the earlier installer"; }
wine "$work/earlier-setup.exe" /S || fail "the earlier setup ended with status $?"
wineserver -w
[ -f "$inst/Quarnelbox.exe" ] && [ -f "$inst/$uninstaller" ] && [ -f "$link" ] ||
  fail "the earlier setup installed nothing in $inst_win"
printf '%s\r\n' "$inst_win\\skins\\meadow\\skin.txt" >"$inst/quarnelboxconf.txt"
cp "$inst/quarnelboxconf.txt" "$work/conf.before"

# --- an upgrade while the earlier install's program runs
(cd "$work" && exec wine "$inst_win\\Quarnelbox.exe" >/dev/null 2>&1) &
disown
front_window >/dev/null || fail "the earlier install's Quarnelbox.exe opened no window"
snapshot "$work/snapshot.before"
status=0
run_setup /S || status=$?
[ "$status" = 2 ] || fail "the upgrade ended with status $status while the earlier Quarnelbox.exe ran, not 2"
expect_unchanged "$work/snapshot.before" "the upgrade refused while the earlier Quarnelbox.exe ran"
close_program

# --- and while one of its console tools runs: a join held at the tools' pause point (it makes
# join-listed.paused in its folder and waits until that is gone)
mkdir -p "$work/tool"
head -c 3000 /dev/urandom >"$work/tool/data.bin"
(cd "$work/tool" && wine "$inst_win\\console\\pieceout.exe" data.bin 1 K N data >/dev/null 2>&1) ||
  fail "the installed pieceout.exe did not split"
(cd "$work/tool" && QUARNEL_TEST_PAUSE=join-listed exec wine "$inst_win\\console\\pieceout.exe" \
  data.001 joined.bin </dev/null >/dev/null 2>&1) &
tool=$!
for _ in $(seq 1 600); do [ -e "$work/tool/join-listed.paused" ] && break; sleep 0.1; done
[ -e "$work/tool/join-listed.paused" ] || fail "the installed pieceout.exe did not reach its pause point"
snapshot "$work/snapshot.before"
status=0
run_setup /S || status=$?
[ "$status" = 2 ] || fail "the upgrade ended with status $status while console\\pieceout.exe ran, not 2"
expect_unchanged "$work/snapshot.before" "the upgrade refused while console\\pieceout.exe ran"
rm "$work/tool/join-listed.paused"
wait "$tool" || fail "the held join ended with status $?"
cmp "$work/tool/data.bin" "$work/tool/joined.bin" || fail "the held join joined other bytes"

# --- with nothing running, the same upgrade goes through
run_setup /S || fail "the upgrade from the earlier install ended with status $?"
diff -r "$made_from" "$inst" | sort >"$work/files.diff" || true
diff -u - "$work/files.diff" <<EOF || fail "after the upgrade from the earlier install the program folder differs"
Only in $inst: $uninstaller
Only in $inst: quarnelboxconf.txt
EOF
cmp "$work/conf.before" "$inst/quarnelboxconf.txt" || fail "the upgrade changed quarnelboxconf.txt"
expect_value "$uninstall_key" DisplayVersion "$version"
expect_value "$uninstall_key" InstallLocation "$inst_win"
[ -f "$link" ] || fail "no Start menu shortcut after the upgrade"

# --- folders refused on the command line, the install above left as it is
mkdir -p "$(unix_path 'C:\Other program')"
printf 'another program\r\n' >"$(unix_path 'C:\Other program')/$uninstaller"
printf 'a file\r\n' >"$(unix_path 'C:\A file')"
snapshot "$work/snapshot.before"
for folder in 'C:\T 50%\Quarnelbox' 'C:\Other program' 'Tools\Quarnelbox' 'C:Tools\Quarnelbox' \
              'C:\What?\Quarnelbox' '..\Quarnelbox' 'C:\' 'C:\A file\Quarnelbox'; do
  status=0
  run_setup "/S /D=$folder" || status=$?
  [ "$status" = 2 ] || fail "setup /S /D=$folder ended with status $status, not 2"
  expect_unchanged "$work/snapshot.before" "setup /S /D=$folder"
done

# --- the % folder in the setup's window: the folder page's Install shows why, and stays
wine cmd /c "$setup_copy_win /D=C:\\T 50%\\Quarnelbox" >/dev/null 2>&1 &
page=$(windows_named 1 '^Quarnelbox Setup')
press_and_answer '^Quarnelbox Setup' "$page" Return Return 1
# Cancel, and yes, quit.
press_and_answer '^Quarnelbox Setup' "$page" Escape y 0
expect_unchanged "$work/snapshot.before" "the setup's window given a % folder"

passed=1
echo "installer refusals: an upgrade while the earlier install's program or tool ran, and /D= with" \
     "%, another program's uninstaller, relative names: status 2, nothing changed"
