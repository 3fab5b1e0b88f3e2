#!/usr/bin/env bash
# The Windows console tools under wine, end to end on a few MB: split with a checksum file, check,
# join, compare, checksum, and the refusals; names with blanks and letters outside any ANSI code
# page. With the Linux tools' folder as the third argument, both systems' sums must agree and
# each must accept the other's checksum files.
#
#   tests/windows/tools_roundtrip.sh TOOL_LIST WINDOWS_TOOLS_FOLDER [LINUX_TOOLS_FOLDER]
#
# TOOL_LIST is the build's console_tools.txt ("folder=program name" a line).
# WINE names the wine program (default: wine); WINEPREFIX is used as set.
set -uo pipefail

usage="usage: $0 TOOL_LIST WINDOWS_TOOLS_FOLDER [LINUX_TOOLS_FOLDER]"
tool_list="${1:?$usage}"
win_tools="$(realpath "${2:?$usage}")"
linux_tools="${3:+$(realpath "$3")}"
# The program names: split_join, compare, checksum.
while IFS='=' read -r folder name; do
  case "$folder" in
    split_join) split_join="$name" ;;
    compare) compare="$name" ;;
    checksum) checksum="$name" ;;
  esac
done <"$tool_list"
: "${split_join:?no split_join in $tool_list}" "${compare:?no compare in $tool_list}" \
  "${checksum:?no checksum in $tool_list}"
wine_cmd="${WINE:-wine}"
export WINEDEBUG=-all
# The tools must run from their folder alone, without DLLs found elsewhere.
unset WINEPATH

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0
checks=0

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { checks=$((checks + 1)); }

# run TOOL ARGS...: runs a Windows tool in $work with stdin not a console; sets rc, out, err
# (stdout and stderr without CR).
run() {
  local tool="$1"; shift
  out="$(cd "$work" && timeout 120 "$wine_cmd" "$win_tools/$tool.exe" "$@" </dev/null 2>"$work/.stderr")"
  rc=$?
  out="${out//$'\r'/}"
  err="$(tr -d '\r' <"$work/.stderr")"
  rm -f "$work/.stderr"
}

expect_rc() { # WHAT WANTED
  if [ "$rc" -eq "$2" ]; then pass; else fail "$1: exit $rc, expected $2 (stderr: $err)"; fi
}

expect_out() { # WHAT TEXT: stdout holds TEXT as a whole line
  if grep -qxF -- "$2" <<<"$out"; then pass; else fail "$1: no line '$2' in: $out"; fi
}

expect_err() { # WHAT TEXT: stderr holds TEXT
  if grep -qF -- "$2" <<<"$err"; then pass; else fail "$1: '$2' not in stderr: $err"; fi
}

no_leftovers() { # WHAT: no temporary file and no run's lock file
  local left
  left="$(find "$work" -name '.qbx-*')"
  if [ -z "$left" ]; then pass; else fail "$1 left temporary files: $left"; fi
}

same_file() { # WHAT A B
  if cmp -s "$2" "$3"; then pass; else fail "$1: $2 and $3 differ"; fi
}

# A few MB of data; an odd size, so that Fletcher-32 pads the last byte.
input="Größe 日本.bin"
head -c 3000001 /dev/urandom >"$work/$input"
mkdir "$work/Teile ü"
base="Teile ü/part 日本"

# Split into 1 MiB chunks with a checksum file, in another folder than the input.
run "$split_join" "$input" 1 M Y "$base"
expect_rc "split" 0
expect_out "split" "$split_join: split $input (2.86 MiB) into 3 chunks, $base.001 to $base.003, in ${out#*, in }"
for n in 001 002 003; do
  [ -f "$work/$base.$n" ] && pass || fail "split: $base.$n missing"
done
[ "$(stat -c %s "$work/$base.003")" -eq $((3000001 - 2 * 1048576)) ] && pass ||
  fail "split: the last chunk has the wrong size"
sums="$work/$base.checksum"
# The whole file first, named by its file name alone, then the chunks.
head -n 1 "$sums" | tr -d '\r' | grep -qxF "SIZE ($input) = 3000001" && pass ||
  fail "split: first line of the checksum file: $(head -n 1 "$sums")"
[ "$(grep -c $'\r$' "$sums")" -eq 16 ] && pass || fail "split: checksum file lines do not end in CR LF"
no_leftovers "split"

# The input is not beside the chunks: the set is judged by its chunks.
run "$checksum" --check "$base.checksum"
expect_rc "check the split" 0
expect_out "check the split" "$input: NOT HERE (the whole file of the split; its chunks are checked)"
expect_out "check the split" "part 日本.003: OK"

# Join back and compare with the input.
run "$split_join" "$base.001" "joined 日本.bin"
expect_rc "join" 0
expect_out "join" "$split_join: joined 3 chunks into joined 日本.bin (2.86 MiB) in ${out#* in }"
same_file "join" "$work/$input" "$work/joined 日本.bin"
no_leftovers "join"

run "$compare" "joined 日本.bin" "$input" Y N
expect_rc "compare equal byte to byte" 0
expect_out "compare equal byte to byte" "result: identical"
run "$compare" "joined 日本.bin" "$input" N Y
expect_rc "compare equal by checksums" 0
expect_out "compare equal by checksums" "result: same size and checksums (not compared byte to byte)"
[ -f "$work/joined 日本.bin.$compare.txt" ] && pass || fail "compare: no report saved"

# One byte changed: at offset 2000000 the byte is inverted.
cp "$work/$input" "$work/changed é.bin"
old="$(od -An -tu1 -j 2000000 -N 1 "$work/$input" | tr -d ' ')"
printf "$(printf '\\%03o' $((255 - old)))" |
  dd of="$work/changed é.bin" bs=1 seek=2000000 conv=notrunc status=none
run "$compare" "$input" "changed é.bin" Y N
expect_rc "compare one byte changed" 1
expect_out "compare one byte changed" "differing bytes: 1 of the 3000001 bytes both files have"
expect_out "compare one byte changed" "$(printf 'first difference at offset 2000000 (0x1e8480): 0x%02x in the first file, 0x%02x in the second' "$old" $((255 - old)))"
expect_out "compare one byte changed" "result: the files differ"

# Large inputs: 70 MiB takes the two-reader path of the sums (64 MiB and more). In 300 KiB
# chunks with a checksum file each chunk's sums are read beside its copy; in 65 MiB chunks a
# chunk's own sums take two readers.
head -c $((70 * 1048576)) /dev/urandom >"$work/large.bin"
for chunks in "300 K 239" "65 M 002"; do
  read -r size unit last <<<"$chunks"
  rm -f "$work"/large.part.* "$work/large joined.bin"
  run "$split_join" large.bin "$size" "$unit" Y large.part
  expect_rc "large split in $size $unit chunks" 0
  expect_out "large split in $size $unit chunks" "$split_join: split large.bin (70.0 MiB) into $((10#$last)) chunks, large.part.001 to large.part.$last, in ${out#*, in }"
  no_leftovers "large split in $size $unit chunks"
  run "$checksum" --check large.part.checksum
  expect_rc "check of the large split in $size $unit chunks" 0
  run "$split_join" large.part.001 "large joined.bin"
  expect_rc "large join of $size $unit chunks" 0
  same_file "large join of $size $unit chunks" "$work/large.bin" "$work/large joined.bin"
  no_leftovers "large join of $size $unit chunks"
done
run "$checksum" large.bin N
expect_rc "sums of a large file" 0
large_sums="$out"
rm -f "$work"/large.part.* "$work/large joined.bin"

# Names Windows keeps for devices, as input or output: refused at once, before any question.
head -c 3000 /dev/urandom >"$work/small.bin"
for device in NUL CON AUX COM1.txt nul.check LPT1 'CONOUT$'; do
  run "$split_join" small.bin 1 K N "$device"
  expect_rc "split into $device" 4
  expect_err "split into $device" "$device: is a device; give the chunks a file name"
  run "$checksum" small.bin Y "$device"
  expect_rc "checksum saved to $device" 4
  expect_err "checksum saved to $device" "$device: is a device; give a file name for the output"
done
for device in NUL COM1 'conin$'; do
  run "$checksum" "$device" N
  expect_rc "checksum of $device" 3
  expect_err "checksum of $device" "$device: is a device, not a file"
done
# A report whose name would be longer than a name may be: said before the comparing.
long="$(printf 'r%.0s' {1..250})"
cp "$work/small.bin" "$work/$long"
run "$compare" "$long" small.bin Y Y
expect_rc "report name over 255 characters" 4
expect_err "report name over 255 characters" "$long.$compare.txt: "
if grep -qiF "not found" <<<"$err"; then fail "report name over 255 characters: $err"; else pass; fi
rm -f "$work/$long" "$work/small.bin"
no_leftovers "refused devices and names"

# Checksum, saved, and checked; a changed file then fails the check.
run "$checksum" "$input" Y "Teile ü/sums 日本.txt"
expect_rc "checksum" 0
win_sums="$out"
expect_out "checksum" "SIZE ($input) = 3000001"
grep -qxF "$(grep -F "ADLER32 ($input)" "$sums" | tr -d '\r')" <<<"$out" && pass ||
  fail "checksum: the checksum tool and the split disagree on the Adler-32"
run "$checksum" --check "Teile ü/sums 日本.txt"
expect_rc "check the checksum" 0
expect_out "check the checksum" "../$input: OK"
cp "$work/changed é.bin" "$work/$input"
run "$checksum" --check "Teile ü/sums 日本.txt"
expect_rc "check a changed file" 5
run "$split_join" "$base.001" "joined 日本.bin"
expect_rc "join after the input changed (the chunks are unchanged)" 6
cp "$work/joined 日本.bin" "$work/$input"

# An existing output is not replaced without a yes, and is left as it was.
before="$(cksum <"$work/joined 日本.bin")"
run "$split_join" "$base.001" "joined 日本.bin"
expect_rc "join onto an existing file" 6
expect_err "join onto an existing file" "not replaced without a yes on the console (no terminal to ask)"
[ "$(cksum <"$work/joined 日本.bin")" = "$before" ] && pass || fail "existing output changed"
no_leftovers "refused join"

# The question on a console (wine's, on a pseudo-terminal): a yes replaces, a no keeps, Ctrl-C
# stops with 130; the answer is typed only once the question shows, so no sleep guesses the time.
console_run() { # KEYS TOOL ARGS...: sets rc
  local keys="$1" tool="$2"; shift 2
  local fifo="$work/.keys" log="$work/.console" cmd fd i t
  rm -f "$fifo" "$log"
  mkfifo "$fifo"
  printf -v cmd '%q ' "$wine_cmd" "$win_tools/$tool.exe" "$@"
  (cd "$work" && SHELL=/bin/bash timeout 120 script -qec "$cmd" /dev/null <"$fifo" >"$log" 2>&1) &
  local pid=$!
  exec {fd}>"$fifo"
  for ((i = 0; i < 900; i++)); do # 90 s at most
    [ -n "$keys" ] || break
    sed 's/\x1b\[[?0-9;]*[a-zA-Z]//g' "$log" | tr -d ' ' | grep -qF '[y/N]' && break
    sleep 0.1
  done
  # A run on a loaded machine once waited for ever after " Yes \r" had been typed (once in about
  # a dozen runs; wine's console may drop keys that come in the instant the question shows): keys
  # that bring no end are typed again, and a run that still times out shows its console.
  for ((i = 0; i < 4; i++)); do
    printf '%b' "$keys" >&"$fd"
    for ((t = 0; t < 100; t++)); do # 10 s
      kill -0 "$pid" 2>/dev/null || break 2
      sleep 0.1
    done
    echo "note: the tool went on waiting after the keys; typing them again" >&2
  done
  wait "$pid"
  rc=$?
  console_log="$(sed 's/\x1b\[[?0-9;]*[a-zA-Z]//g' "$log" | tr -d '\r')"
  [ "$rc" -ne 124 ] || tail -n 5 <<<"$console_log" >&2
  exec {fd}>&-
  rm -f "$fifo" "$log"
}
if command -v script >/dev/null; then
  report="$work/joined 日本.bin.$compare.txt"
  before="$(cksum <"$report")"
  console_run 'n\r' "$compare" "joined 日本.bin" "$input" Y Y
  err="(console)"
  expect_rc "a no on the console" 6
  [ "$(cksum <"$report")" = "$before" ] && pass || fail "a no on the console: the report changed"
  console_run '\003' "$compare" "joined 日本.bin" "$input" Y Y
  expect_rc "Ctrl-C at the question" 130
  [ "$(cksum <"$report")" = "$before" ] && pass || fail "Ctrl-C at the question: the report changed"
  no_leftovers "Ctrl-C at the question"
  console_run ' Yes \r' "$compare" "joined 日本.bin" "$input" Y Y
  expect_rc "a yes on the console" 0
  tr -d '\r' <"$report" | grep -qxF "$compare: byte to byte comparison" && pass ||
    fail "a yes on the console: the report was not replaced"
  no_leftovers "a yes on the console"
  # On the console names show as they are, whatever its code page (Greek is outside the
  # code page of a western console).
  cp "$work/$input" "$work/αυτό.bin"
  console_run '' "$checksum" "αυτό.bin" N
  expect_rc "a Greek name on the console" 0
  grep -qF "SIZE (αυτό.bin) = 3000001" <<<"$console_log" && pass ||
    fail "a Greek name on the console: $(tail -n 4 <<<"$console_log")"
  rm -f "$work/αυτό.bin"
  # A re-split of seven chunks into four after a killed one had taken the first and the fifth
  # away: the question names .006 and .007 too, they go, and the new set joins.
  head -c 14 /dev/urandom >"$work/ks old.bin"
  head -c 8 /dev/urandom >"$work/ks new.bin"
  run "$split_join" "ks old.bin" 2 B N ks
  rm "$work/ks.001" "$work/ks.005"
  console_run 'y\r' "$split_join" "ks new.bin" 2 B Y ks
  expect_rc "re-split after a killed one" 0
  grep -qF "ks.007 exists" <<<"$console_log" && pass || fail "re-split after a killed one: ks.007 not named"
  [ ! -e "$work/ks.006" ] && [ ! -e "$work/ks.007" ] && pass || fail "re-split after a killed one: ks.006 or ks.007 stayed"
  run "$split_join" ks.001 "ks joined.bin"
  expect_rc "join after the re-split" 0
  same_file "join after the re-split" "$work/ks new.bin" "$work/ks joined.bin"
  run "$checksum" --check ks.checksum
  expect_rc "check after the re-split" 0
  rm -f "$work"/ks*
  no_leftovers "re-split after a killed one"
else
  echo "note: no script(1), the console questions are not tried"
fi

# A chunk deleted and re-created while the join is stopped after listing its set (the tools'
# pause point: the join makes join-listed.paused and waits until it is gone): refused, not joined.
head -c 3000 /dev/urandom >"$work/re.bin"
run "$split_join" re.bin 1 K N re
expect_rc "split of the set whose chunk is re-created" 0
(cd "$work" && QUARNEL_TEST_PAUSE=join-listed timeout 120 "$wine_cmd" "$win_tools/$split_join.exe" \
  re.001 re.joined </dev/null >"$work/.bg.out" 2>"$work/.bg.err"; echo $? >"$work/.bg.rc") &
bg=$!
for ((i = 0; i < 600; i++)); do # 60 s at most
  [ -e "$work/join-listed.paused" ] && break
  sleep 0.1
done
if [ -e "$work/join-listed.paused" ]; then
  rm "$work/re.002"
  head -c 1024 /dev/zero >"$work/re.002"
  rm "$work/join-listed.paused"
  wait "$bg"
  rc="$(cat "$work/.bg.rc")"
  err="$(tr -d '\r' <"$work/.bg.err")"
  expect_rc "join of a set with a chunk re-created meanwhile" 3
  expect_err "join of a set with a chunk re-created meanwhile" "re.002: replaced or changed while the set was read"
  [ ! -e "$work/re.joined" ] && pass || fail "join of a set with a chunk re-created meanwhile: re.joined written"
else
  fail "the join did not stop at its pause point: $(cat "$work/.bg.err" 2>/dev/null)"
  wait "$bg"
fi
rm -f "$work"/re.* "$work"/.bg.*

# A set that names one file twice (a chunk that is a link to another): refused, naming both.
head -c 3000 /dev/urandom >"$work/tw.bin"
run "$split_join" tw.bin 1 K N tw
rm "$work/tw.002"
ln -s tw.003 "$work/tw.002"
run "$split_join" tw.001 tw.joined
expect_rc "join of a set naming one file twice" 3
expect_err "join of a set naming one file twice" "tw.002 and tw.003 are the same file"
[ ! -e "$work/tw.joined" ] && pass || fail "join of a set naming one file twice: tw.joined written"
rm -f "$work"/tw.*

# What a killed run of the set "lo" left (its lock no longer held) goes with the next split of
# that set; what a run of another set left stays.
printf 'lo.001' >"$work/.qbx-0badf00d.run"
for n in 1 2 3; do echo old >"$work/.qbx-0badf00d-0000000$n.part"; done
printf 'other.001' >"$work/.qbx-0badcafe.run"
echo old >"$work/.qbx-0badcafe-00000001.part"
head -c 3000 /dev/urandom >"$work/lo.bin"
run "$split_join" lo.bin 1 K N lo
expect_rc "split beside a killed run's files" 0
[ -z "$(find "$work" -name '.qbx-0badf00d*')" ] && pass || fail "a killed run's files stayed: $(ls -A "$work")"
[ -e "$work/.qbx-0badcafe.run" ] && [ -e "$work/.qbx-0badcafe-00000001.part" ] && pass ||
  fail "the files of a run of another set went"
rm -f "$work"/lo.* "$work"/.qbx-0badcafe*

# The printed lines, saved from stdout alone (the summary is on stderr), read back.
run "$checksum" "$input" N
printf '%s\n' "$out" >"$work/printed.sum"
run "$checksum" --check printed.sum
expect_rc "the printed lines read back" 0
expect_out "the printed lines read back" "$input: OK"
rm -f "$work/printed.sum"

# Failures leave nothing behind: a missing input, an output that is a folder, and a join whose
# written file does not match the whole file's sums (found after the output was written).
run "$checksum" "no such file.bin" N
expect_rc "missing input" 3
run "$split_join" "no such file.bin" 1 M N "x"
expect_rc "split of a missing input" 3
run "$checksum" "$input" Y "Teile ü"
expect_rc "output that is a folder" 4
sed -i "0,/^ADLER32/s/^\(ADLER32 ([^)]*) = \).*\(\r\?\)$/\100000000\2/" "$sums"
run "$split_join" "$base.001" "other 日本.bin"
expect_rc "join against a wrong whole-file sum" 5
expect_err "join against a wrong whole-file sum" "the joined file does not match"
[ ! -e "$work/other 日本.bin" ] && pass || fail "a failed join left its output"
no_leftovers "failed runs"

# The Linux tools, when given, agree on the sums and read the Windows checksum files.
if [ -n "$linux_tools" ] && [ ! -x "$linux_tools/$checksum" ]; then
  fail "no Linux tools in $linux_tools"
elif [ -n "$linux_tools" ]; then
  linux_out="$(cd "$work" && "$linux_tools/$checksum" "$input" N 2>/dev/null | grep -v "^$checksum:")"
  [ "$linux_out" = "$(grep -v "^$checksum:" <<<"$win_sums")" ] && pass ||
    fail "Linux and Windows sums differ: $linux_out / $win_sums"
  linux_out="$(cd "$work" && "$linux_tools/$checksum" large.bin N 2>/dev/null | grep -v "^$checksum:")"
  [ "$linux_out" = "$(grep -v "^$checksum:" <<<"$large_sums")" ] && pass ||
    fail "Linux and Windows sums of the large file differ: $linux_out / $large_sums"
  # SHA-256 from CNG: the same line as the Linux tool's (libcrypto) and coreutils' own.
  run "$checksum" --sha256 "$input" N
  win_sha="$(grep '^SHA256 (' <<<"$out")"
  linux_sha="$(cd "$work" && "$linux_tools/$checksum" --sha256 "$input" N | grep '^SHA256 (')"
  [ -n "$win_sha" ] && [ "$win_sha" = "$linux_sha" ] && [ "$win_sha" = "$(cd "$work" && sha256sum --tag "$input")" ] &&
    pass || fail "Windows, Linux and coreutils SHA-256 lines differ: $win_sha / $linux_sha"
  # The Windows split's SHA-256 lines (CR LF) checked by coreutils, chunk by chunk.
  (cd "$work/Teile ü" && sha256sum -c --ignore-missing --quiet "part 日本.checksum" 2>/dev/null) && pass ||
    fail "sha256sum -c rejects the Windows split's checksum file"
  (cd "$work" && "$linux_tools/$checksum" --check "Teile ü/sums 日本.txt" >/dev/null) && pass ||
    fail "the Linux checksum tool rejects the Windows checksum file"
  (cd "$work" && "$linux_tools/$split_join" "$input" 1 M Y "linux part" >/dev/null) && pass ||
    fail "the Linux split failed"
  run "$checksum" --check "linux part.checksum"
  expect_rc "the Windows check of a Linux split" 0
  run "$split_join" "linux part.001" "from linux.bin"
  expect_rc "the Windows join of a Linux split" 0
  same_file "the Windows join of a Linux split" "$work/$input" "$work/from linux.bin"

  # Recovery data both ways: a set the Windows split makes passes Linux's par2 verify (and par2
  # repairs a chunk of it); the Windows tools check, join through damage and repair a set the
  # Linux split made.
  if command -v par2 >/dev/null; then
    mkdir "$work/rec ü"
    run "$split_join" --recovery 40 "$input" 1 M Y "rec ü/win 日本"
    expect_rc "the Windows split with --recovery" 0
    expect_out "the Windows split with --recovery" "$split_join: split $input (2.86 MiB) into 3 chunks, rec ü/win 日本.001 to rec ü/win 日本.003, in ${out#*, in }"
    (cd "$work/rec ü" && par2 verify -q "win 日本.par2" >/dev/null 2>&1) && pass ||
      fail "par2 verify rejects the Windows split's recovery set"
    rm "$work/rec ü/win 日本.002"
    (cd "$work/rec ü" && par2 repair -q "win 日本.par2" >/dev/null 2>&1) && pass ||
      fail "par2 repair cannot mend the Windows split's set"
    cat "$work/rec ü/win 日本".00[123] >"$work/rec ü/win joined"
    same_file "par2 repair of the Windows set" "$work/$input" "$work/rec ü/win joined"
    (cd "$work" && "$linux_tools/$split_join" --recovery 40 "$input" 1 M Y "rec ü/lin" >/dev/null) && pass ||
      fail "the Linux split with --recovery failed"
    rm "$work/rec ü/lin.002"
    printf 'xx' | dd of="$work/rec ü/lin.003" bs=1 seek=1000 conv=notrunc status=none
    run "$checksum" --check "rec ü/lin.par2"
    expect_rc "the Windows check of a damaged Linux set" 5
    expect_out "the Windows check of a damaged Linux set" "lin.002: MISSING"
    expect_out "the Windows check of a damaged Linux set" "$checksum: rec ü/lin.par2: can be repaired (${out##*can be repaired (}"
    run "$split_join" "rec ü/lin.001" "rec ü/lin joined"
    expect_rc "the Windows join through damage of a Linux set" 0
    expect_out "the Windows join through damage of a Linux set" "$split_join: joined 3 chunks into rec ü/lin joined (2.86 MiB) in ${out#* in }"
    grep -qF "rebuilt 2 of 3 chunks from rec ü/lin.par2, verified against rec ü/lin.checksum" <<<"$out" && pass ||
      fail "the Windows join through damage: $out"
    same_file "the Windows join through damage of a Linux set" "$work/$input" "$work/rec ü/lin joined"
    [ ! -e "$work/rec ü/lin.002" ] && pass || fail "the join through damage wrote a chunk"
    run "$split_join" --repair "rec ü/lin.par2"
    expect_rc "the Windows repair of a Linux set" 0
    cat "$work/rec ü/lin".00[123] >"$work/rec ü/lin repaired"
    same_file "the Windows repair of a Linux set" "$work/$input" "$work/rec ü/lin repaired"
    [ -f "$work/rec ü/lin.003.damaged" ] && pass || fail "the Windows repair kept no damaged file aside"
    (cd "$work/rec ü" && par2 verify -q lin.par2 >/dev/null 2>&1) && pass ||
      fail "par2 verify rejects the set the Windows tools repaired"
    no_leftovers "recovery data"
  else
    echo "note: no par2, the recovery sets are not tried"
  fi
else
  echo "note: no Linux tools given, the cross-system checks are skipped"
fi

echo "$checks passed, $failures failed"
[ "$failures" -eq 0 ]
