#!/usr/bin/env bash
# The Windows package: cpack's zip holds exactly the program folder of layout.txt, and unpacked
# into a folder whose name has blanks and letters beyond ASCII, its Quarnelbox.exe starts under
# wine with only the DLLs beside it (no WINEPATH) and its tools answer.
#   test_package.sh BUILD_DIR VERSION
set -euo pipefail
build=$1
version=$2
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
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
diff -u "$here/layout.txt" <(cd "$top" && find . -mindepth 1 | sed 's|^\./||' | LC_ALL=C sort) ||
  fail "the zip's files differ from layout.txt"

# Only the folder's own DLLs: a missing one stops the program at once (status 53).
unset WINEPATH
cd "$top"
for tool in pieceout twinscan sumtally; do
  wine "console\\$tool.exe" --version >/dev/null 2>&1 || fail "console\\$tool.exe --version"
done
# The front end, started from its folder on a virtual display with the package's own platform
# plugin (the test prefix chooses offscreen, which the package does not ship): it checks for
# Quarnelbox.exe there and makes its configuration file beside it, and stays up until stopped.
xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
  wine Quarnelbox.exe -platform windows "$1" >/dev/null 2>&1 &
  front=$!
  for _ in $(seq 1 150); do
    [ -f quarnelboxconf.txt ] && break
    kill -0 "$front" 2>/dev/null || { wait "$front"; echo "FAIL: Quarnelbox.exe ended with status $?" >&2; exit 1; }
    sleep 0.2
  done
  [ -f quarnelboxconf.txt ] || { echo "FAIL: Quarnelbox.exe made no quarnelboxconf.txt in its folder" >&2; exit 1; }
  kill -0 "$front" 2>/dev/null || { echo "FAIL: Quarnelbox.exe did not stay up" >&2; exit 1; }
  kill "$front"
' starter "Z:$work/some file.bin" || exit 1
echo "package $(basename "$zip"): $(stat -c %s "$zip") bytes, $(wc -l <"$here/layout.txt") entries; starts unpacked"
