#!/usr/bin/env bash
# The Windows console tools under wine refuse outputs whose names Windows reads otherwise than as
# a file of that name, before anything is written: a stream of a file ("victim.txt::$DATA" is
# that file's own data, "sub\a:b" a stream of sub\a) and a device written with a colon ("aux:",
# which the path rules alone would take for a folder). Exit status 4, the message, and every
# file as it was.
#
#   tests/windows/tool_output_names.sh TOOL_LIST WINDOWS_TOOLS_FOLDER
#
# TOOL_LIST is the build's console_tools.txt ("folder=program name" a line); WINEPREFIX as set.
set -euo pipefail
tool_list=$1
tools="$(realpath "$2")"
while IFS='=' read -r folder name; do
  case "$folder" in
    split_join) split_join="$name" ;;
    checksum) checksum="$name" ;;
  esac
done <"$tool_list"
: "${split_join:?no split_join in $tool_list}" "${checksum:?no checksum in $tool_list}"
export WINEDEBUG=-all
unset WINEPATH
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
listing() { (cd "$work" && find . -type f -exec md5sum {} + | LC_ALL=C sort); }

head -c 5000 /dev/urandom >"$work/data.bin"
printf 'not to be overwritten\r\n' >"$work/victim.txt"
mkdir "$work/sub"
printf 'a file\r\n' >"$work/sub/a"
(cd "$work" && wine "$tools/$split_join.exe" data.bin 2 K N part </dev/null >/dev/null 2>&1) ||
  { echo "FAIL: the split that makes the set"; exit 1; }

# TOOL ARGUMENTS... | MESSAGE: refused with exit status 4 and MESSAGE, nothing changed.
checked=0
while IFS='|' read -r words says; do
  read -r -a args <<<"$words"
  tool=${args[0]}
  before=$(listing)
  status=0
  (cd "$work" && wine "$tools/$tool.exe" "${args[@]:1}" </dev/null >"$work/.out" 2>"$work/.err") || status=$?
  err=$(tr -d '\r' <"$work/.err")
  rm -f "$work/.out" "$work/.err"
  checked=$((checked + 1))
  [ "$status" = 4 ] || fail "$words: exit status $status, not 4 ($err)"
  [[ $err == *"$says"* ]] || fail "$words: says [$err], not [$says]"
  [ "$(listing)" = "$before" ] || fail "$words: the files changed"
done <<EOF
$split_join part.001 victim.txt::\$DATA|victim.txt::\$DATA: is a stream of a file to Windows, not a file; give a file name without ":" for the output
$split_join part.001 sub\\a:b|sub\\a:b: is a stream of a file to Windows
$split_join part.001 aux:|aux:: is a device; give a file name for the output
$split_join data.bin 2 K N aux:|aux:: is a device; give the chunks a file name
$split_join data.bin 2 K N victim.txt:x|victim.txt:x.001: is a stream of a file to Windows
$checksum data.bin Y victim.txt:sums|victim.txt:sums: is a stream of a file to Windows
EOF
[ "$(cat "$work/victim.txt")" = $'not to be overwritten\r' ] || fail "victim.txt changed"
[ "$failures" = 0 ] || exit 1
echo "$checked outputs named as streams or devices refused"
