#!/usr/bin/env bash
# Runs a Windows QtTest program under wine with its log in a file, then prints the log: QtTest's
# output to stdout does not come through wine.
#   qtest_under_wine.sh WINE TEST.exe [ARGS...]
set -u
wine_cmd="$1" test_exe="$2"
shift 2
log="$(mktemp)"
trap 'rm -f "$log"' EXIT
"$wine_cmd" "$test_exe" -o "$log,txt" "$@" </dev/null
rc=$?
cat "$log"
exit "$rc"
