#!/usr/bin/env bash
# The Windows package as a new user meets it: cpack's zip holds exactly the program folder of
# layout.txt; unpacked into a folder whose name has blanks and letters beyond ASCII, in a fresh
# wine prefix on a virtual display, with only the DLLs beside it (no WINEPATH), its tools answer,
# Quarnelbox.exe starts from its folder, and a checksum asked for in the window runs the real
# checksum tool in a console window of its own, which writes the .check file beside the input and
# stays open until Enter.
#   test_package.sh BUILD_DIR VERSION SOURCE_DIR SPLIT_JOIN_TOOL COMPARE_TOOL CHECKSUM_TOOL
# (the console tools' names, as the build lists them; layout.txt holds the rest of the folder but
# the sample skins, which come from SOURCE_DIR/data/skins)
set -euo pipefail
if [ -z "${QUARNEL_PACKAGE_DISPLAY:-}" ]; then
  exec env QUARNEL_PACKAGE_DISPLAY=1 xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" "$@"
fi
build="$(realpath "$1")"
version=$2
source_dir=$3
tools=("$4" "$5" "$6")
checksum_tool=$6
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
export WINEPREFIX="$work/wine" WINEDEBUG=-all
unset WINEPATH
front=
cleanup() {
  [ -z "$front" ] || kill "$front" 2>/dev/null || true
  wineserver -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

(cd "$build" && cpack -G ZIP --config CPackConfig.cmake >"$work/cpack.log" 2>&1) ||
  { cat "$work/cpack.log"; fail "cpack"; }
zip="$build/package/Quarnelbox-$version-windows-x86_64.zip"
[ -f "$zip" ] || fail "no $zip"

unpacked="$work/Programme Größe"
mkdir -p "$unpacked"
(cd "$unpacked" && cmake -E tar xf "$zip")
top="$unpacked/Quarnelbox-$version-windows-x86_64"
[ -d "$top" ] || fail "the zip has no top folder Quarnelbox-$version-windows-x86_64"
expected() {
  grep -v '^#' "$here/layout.txt"
  printf 'console\n'
  printf 'console/%s.exe\n' "${tools[@]}"
  (cd "$source_dir/data" && find skins)
}
diff -u <(expected | LC_ALL=C sort) <(cd "$top" && find . -mindepth 1 | sed 's|^\./||' | LC_ALL=C sort) ||
  fail "the zip's files differ from layout.txt, the tools and the skins"

wineboot --init >/dev/null 2>&1 || fail "wineboot"
cd "$top"
# A missing DLL stops a program at once (status 53).
for tool in "${tools[@]}"; do
  wine "console\\$tool.exe" --version >/dev/null 2>&1 || fail "console\\$tool.exe --version"
done

# The front end, started from its folder: it finds Quarnelbox.exe there and makes its
# configuration file beside it.
head -c 3000000 /dev/zero | tr '\0' 'q' >"$work/data file.bin"
wine Quarnelbox.exe "Z:$work/data file.bin" >/dev/null 2>&1 &
front=$!
window=
for _ in $(seq 1 150); do
  window=$(xdotool search --onlyvisible --name '^Quarnelbox$' 2>/dev/null | head -n 1) || true
  [ -n "$window" ] && [ -f quarnelboxconf.txt ] && break
  kill -0 "$front" 2>/dev/null || { wait "$front" && status=0 || status=$?; fail "Quarnelbox.exe ended with status $status"; }
  sleep 0.2
done
[ -n "$window" ] || fail "no window named Quarnelbox"
[ -f quarnelboxconf.txt ] || fail "Quarnelbox.exe made no quarnelboxconf.txt in its folder"

# A checksum as a user asks for one (places in the 500 x 360 window).
click() { xdotool mousemove --window "$window" "$1" "$2" click 1; sleep 0.7; }
click 57 189    # the Checksum picture button
click 246 270   # "Yes" under "save checksum"
click 312 331   # "File Checksum"
check=
for _ in $(seq 1 100); do
  check=$(ls "$work"/*.check 2>/dev/null | head -n 1) || true
  [ -n "$check" ] && break
  sleep 0.2
done
[ -n "$check" ] || fail "no .check file appeared beside the input"
grep -q "^ADLER32 (data file.bin) = " "$check" || { cat "$check"; fail "the .check file has no ADLER32 line"; }
grep -q "^SHA256 (data file.bin) = " "$check" || { cat "$check"; fail "the .check file has no SHA256 line"; }
sleep 2
pgrep -f "$checksum_tool\\.exe" >/dev/null || fail "the console window of $checksum_tool.exe closed by itself"
console=$(xdotool search --onlyvisible --name "$checksum_tool" | head -n 1) || true
[ -n "$console" ] || fail "no console window of $checksum_tool.exe"
xdotool windowfocus "$console" key Return
for _ in $(seq 1 50); do pgrep -f "$checksum_tool\\.exe" >/dev/null || break; sleep 0.2; done
! pgrep -f "$checksum_tool\\.exe" >/dev/null || fail "Enter did not close the console window"
echo "package $(basename "$zip"): $(stat -c %s "$zip") bytes; $(basename "$check") written by the real tool"
