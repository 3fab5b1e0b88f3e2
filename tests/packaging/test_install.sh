#!/usr/bin/env bash
# The installed tree: its file list, the desktop entry, metainfo and man pages, and the launcher.
#   test_install.sh BUILD_DIR SOURCE_DIR APP_ID TOOL...   (the console tools' names)
set -uo pipefail
build=$1 source=$2 app_id=$3
tools=("${@:4}")
. "$source/tests/packaging/lib.sh"

root="$scratch/root"
install_tree "$root" || { fail "cmake --install failed"; exit 1; }
prefix="$root/usr"

# --- The file list ---------------------------------------------------------------------------
if diff <(expected_layout "") <(tree_layout "$prefix") >"$scratch/layout.diff"; then
    pass "the installed files match the layout"
else
    fail "the installed files differ from the layout (< expected, > installed):"
    cat "$scratch/layout.diff" >&2
fi

# --- Desktop entry, metainfo, man pages ------------------------------------------------------
if out=$(desktop-file-validate "$prefix/share/applications/$app_id.desktop" 2>&1) && [ -z "$out" ]; then
    pass "desktop-file-validate"
else
    fail "desktop-file-validate: $out"
fi
if out=$(appstreamcli validate --no-net "$prefix/share/metainfo/$app_id.metainfo.xml" 2>&1); then
    pass "appstreamcli validate"
else
    fail "appstreamcli validate: $out"
fi
# One release a change log entry, in its order, each with that entry's first item.
metainfo="$prefix/share/metainfo/$app_id.metainfo.xml"
expected_releases=$(sed -n 's/^quarnelbox (\([^)]*\)).*/\1/p' "$source/packaging/changelog")
found_releases=$(sed -n 's/.*<release version="\([^"]*\)".*/\1/p' "$metainfo")
if [ "$expected_releases" = "$found_releases" ]; then
    pass "the metainfo's releases are the change log's"
else
    fail "the metainfo's releases ($found_releases) are not the change log's ($expected_releases)"
fi
first_item=$(sed -n 's/^  \* //p' "$source/packaging/changelog" | head -n 1 | cut -c1-40)
grep -qF "<li>$first_item" "$metainfo" || fail "the metainfo lacks the change log's item '$first_item'"
if [ "$(grep -c '<release ' "$metainfo")" -ne "$(sort -u <<<"$found_releases" | grep -c .)" ]; then
    fail "the metainfo names a release twice"
fi
# The desktop entry and the window agree on the id, the icon and the window class.
entry="$prefix/share/applications/$app_id.desktop"
for line in "Exec=quarnelbox %f" "Icon=$app_id" "StartupWMClass=Quarnelbox" "Terminal=false"; do
    grep -qxF "$line" "$entry" || fail "the desktop entry lacks '$line'"
done
for page in quarnelbox "${tools[@]}"; do
    file="$prefix/share/man/man1/$page.1.gz"
    warnings=$(zcat "$file" | groff -man -ww -z 2>&1)
    mandb_warnings=$(MANWIDTH=80 man --warnings -l "$file" 2>&1 >/dev/null)
    if [ -n "$warnings$mandb_warnings" ]; then
        fail "$page(1) renders with warnings: $warnings $mandb_warnings"
    elif ! MANWIDTH=80 man -l "$file" 2>/dev/null | grep -q "EXIT STATUS"; then
        fail "$page(1) has no EXIT STATUS section"
    else
        pass "$page(1) renders without warnings"
    fi
done

# Every command shape that a tool's --help shows is in the SYNOPSIS of its page, so a new shape
# cannot ship undocumented.
for tool in "${tools[@]}"; do
    synopsis=$(MANWIDTH=300 man -l "$prefix/share/man/man1/$tool.1.gz" 2>/dev/null | col -b |
        sed -n '/^SYNOPSIS/,/^DESCRIPTION/p' | tr -s ' \n' '  ')
    usage=$("$prefix/bin/$tool" --help | sed -n 's/^usage: //p')
    missing=""
    while IFS= read -r shape; do
        shape=$(printf '%s' "$shape" | sed 's/ *([a-z]*) *$//; s/^ *//')
        [[ " $synopsis " == *" $shape "* ]] || missing="$missing [$shape]"
    done < <(printf '%s\n' "$usage" | sed 's/ | /\n/g')
    if [ -n "$usage" ] && [ -z "$missing" ]; then
        pass "$tool(1) shows every command shape of $tool --help"
    else
        fail "$tool(1) SYNOPSIS lacks$missing (usage: $usage)"
    fi
done

# Offered for any file, but the default opener of none: with only this program installed, GLib
# (which GNOME's file manager asks) names no default for a file of unknown type.
apps="$scratch/apps"
mkdir -p "$apps/bin"
printf '#!/bin/sh\n' >"$apps/bin/quarnelbox" && chmod +x "$apps/bin/quarnelbox"
answer=$(env -i HOME="$apps" XDG_DATA_HOME="$apps/none" XDG_DATA_DIRS="$prefix/share" \
    XDG_CONFIG_HOME="$apps/none" XDG_CONFIG_DIRS="$apps/none" PATH="$apps/bin:/usr/bin:/bin" \
    gio mime application/octet-stream 2>&1)
if [[ "$answer" == "No default applications for"* ]]; then
    pass "no default opener of unknown files"
else
    fail "the default opener of unknown files: $answer"
fi

# --- The launcher, with a stand-in front end that records what reaches it ----------------------
# A copy of the installed tree whose front end is replaced by a script writing its current folder
# and its arguments (NUL-separated); the shipped program has no such switch.
copy="$scratch/copy"
cp -a "$root" "$copy"
cat >"$copy/usr/lib/quarnelbox/quarnelbox" <<'STANDIN'
#!/bin/sh
{ pwd; for arg; do printf '%s\0' "$arg"; done; } >"$QUARNEL_STANDIN_RECORD"
STANDIN
launcher="$copy/usr/bin/quarnelbox"
program_dir="$copy/usr/lib/quarnelbox"
record="$scratch/record"

work="$scratch/work folder"
mkdir -p "$work/sub"
touch "$work/a b.txt" "$work/-dash name" "$work/sub/it's \"q\"" "$work/"$'\xff\xfe raw'
ln -s "nowhere" "$work/dangling"

run_launcher() { # home xdg_data_home(or -) args...
    local home=$1 xdg=$2
    shift 2
    rm -f "$record"
    # No display unless LAUNCHER_DISPLAY names one.
    (cd "$work" && if [ "$xdg" = - ]; then unset XDG_DATA_HOME; else export XDG_DATA_HOME="$xdg"; fi &&
        unset DISPLAY WAYLAND_DISPLAY &&
        HOME="$home" QUARNEL_STANDIN_RECORD="$record" env ${LAUNCHER_DISPLAY:+DISPLAY="$LAUNCHER_DISPLAY"} \
        "$launcher" "$@") >"$scratch/out" 2>"$scratch/err"
}

# name | arguments given | arguments that must reach the front end
args_case() { # name count given... wanted...
    local name=$1 count=$2
    shift 2
    local given=("${@:1:count}") wanted=("${@:count+1}")
    local home="$scratch/home of args"
    rm -rf "$home"
    mkdir -p "$home"
    run_launcher "$home" - "${given[@]}"
    if [ ! -f "$record" ]; then
        fail "$name: the front end was not started: $(cat "$scratch/err")"
        return
    fi
    if [ "$(head -n1 "$record")" != "$home/.local/share/quarnelbox" ]; then
        fail "$name: the front end ran in $(head -n1 "$record")"
    fi
    if [ "${#wanted[@]}" -eq 0 ]; then
        : >"$scratch/want"
    else
        printf '%s\0' "${wanted[@]}" >"$scratch/want"
    fi
    if tail -n +2 "$record" | cmp -s - "$scratch/want"; then
        pass "$name"
    else
        fail "$name: the front end received $(tail -n +2 "$record" | tr '\0' '|'), wanted $(tr '\0' '|' <"$scratch/want")"
    fi
}

args_case "no argument"                0
args_case "relative name with blanks"  1 "a b.txt"          "$work/a b.txt"
# A dashed word before "--" is left for the program to refuse, even beside a file of its name.
args_case "leading-dash word"          1 "-dash name"       "-dash name"
args_case "leading-dash name after --" 2 "--" "-dash name"  "--" "$work/-dash name"
args_case "leading-dash name as ./"    1 "./-dash name"     "$work/./-dash name"
args_case "absolute path"              1 "$work/a b.txt"    "$work/a b.txt"
args_case "quotes in a relative path"  1 "sub/it's \"q\""   "$work/sub/it's \"q\""
args_case "name that is not UTF-8"     1 $'\xff\xfe raw'    "$work/"$'\xff\xfe raw'
args_case "dangling link"              1 "dangling"         "$work/dangling"
args_case "words that name nothing"    4 "--x" "" " a b " "no*such" \
                                         "--x" "" " a b " "no*such"
args_case "several arguments in order" 3 "a b.txt" "-q" "/abs" "$work/a b.txt" "-q" "/abs"
# Options stay options beside files of their names, up to "--"; after it a name is a file.
touch "$work/--help" "$work/--"
args_case "options before --"          4 "--help" "--" "--help" "a b.txt" \
                                         "--help" "--" "$work/--help" "$work/a b.txt"
rm -f "$work/--help" "$work/--"

# From the root folder a relative name gets one slash, not two.
home="$scratch/home of root"
mkdir -p "$home"
(cd / && HOME="$home" QUARNEL_STANDIN_RECORD="$record" "$launcher" "etc" >/dev/null 2>&1)
if [ "$(tail -n +2 "$record" | tr -d '\0')" = "/etc" ]; then
    pass "relative name in the root folder"
else
    fail "relative name in the root folder reached the front end as $(tail -n +2 "$record" | tr '\0' '|')"
fi

# --- The per-user folder -------------------------------------------------------------------------
links_point_home() { # user_dir names...
    local dir=$1 name ok=0
    shift
    for name in "$@"; do
        [ "$(readlink "$dir/$name")" = "$program_dir/$name" ] || { ok=1; echo "$name -> $(readlink "$dir/$name")"; }
    done
    return $ok
}

# name | prepare (shell code run in the user folder's parent) | XDG_DATA_HOME | links that must point
# at the program | entries that must be kept as they were
user_case() {
    local name=$1 prepare=$2 xdg=$3 linked=$4 kept=$5
    local home="$scratch/home of user"
    rm -rf "$home" "$scratch/xdg"
    mkdir -p "$home/.local/share/quarnelbox" "$scratch/xdg/quarnelbox"
    local data_home="$home/.local/share"
    case $xdg in /*) data_home=$xdg ;; esac
    (cd "$data_home/quarnelbox" && eval "$prepare")
    local before=""
    [ -n "$kept" ] && before=$(cd "$data_home/quarnelbox" && find $kept -printf '%p %y %s\n' | sort && cat $(find $kept -type f) 2>/dev/null)
    run_launcher "$home" "$xdg" "a b.txt"
    local bad=""
    [ -f "$record" ] || bad="the front end was not started: $(cat "$scratch/err")"
    [ -z "$bad" ] && [ "$(head -n1 "$record")" != "$data_home/quarnelbox" ] && bad="ran in $(head -n1 "$record")"
    [ -z "$bad" ] && ! miss=$(links_point_home "$data_home/quarnelbox" $linked) && bad="links not repaired: $miss"
    if [ -z "$bad" ] && [ -n "$kept" ]; then
        after=$(cd "$data_home/quarnelbox" && find $kept -printf '%p %y %s\n' | sort && cat $(find $kept -type f) 2>/dev/null)
        [ "$before" = "$after" ] || bad="the user's own entry was changed"
        grep -q "keeping" "$scratch/err" || bad="no line says the user's entry is kept"
    fi
    if [ -n "$bad" ]; then fail "$name: $bad"; else pass "$name"; fi
}

user_case "fresh per-user folder"       'rmdir "$PWD"'                  -   "quarnelbox console skins" ""
user_case "stale link repaired"         'ln -s /nonexistent console'    -   "quarnelbox console skins" ""
user_case "link to an old install"      'ln -s /usr/share skins; ln -s /bin/true quarnelbox' - "quarnelbox console skins" ""
user_case "correct links left alone"    'ln -s "'"$program_dir"'/skins" skins' - "quarnelbox console skins" ""
user_case "real file kept"              'echo mine >skins'              -   "quarnelbox console" "skins"
user_case "real folder kept"            'mkdir console; echo x >console/own' - "quarnelbox skins" "console"
user_case "XDG_DATA_HOME used"          ':'                  "$scratch/xdg" "quarnelbox console skins" ""
user_case "relative XDG_DATA_HOME ignored" ':'               "rel/data"     "quarnelbox console skins" ""

# Two first starts at once: both make or accept the same links and both start the front end.
home="$scratch/home twice"
mkdir -p "$home"
for n in 1 2; do
    (cd "$work" && HOME="$home" QUARNEL_STANDIN_RECORD="$record.$n" "$launcher" "a b.txt" \
        >/dev/null 2>"$scratch/err.$n") &
done
wait
if [ -f "$record.1" ] && [ -f "$record.2" ] && [ ! -s "$scratch/err.1" ] && [ ! -s "$scratch/err.2" ] &&
    links_point_home "$home/.local/share/quarnelbox" quarnelbox console skins >/dev/null &&
    [ "$(find "$home/.local/share/quarnelbox" -mindepth 1 | wc -l)" -eq 3 ]; then
    pass "two first starts at once"
else
    fail "two first starts at once: $(cat "$scratch/err.1" "$scratch/err.2"); $(ls -A "$home/.local/share/quarnelbox")"
fi

# Started through a link to the launcher (a user's ~/bin), it still finds the installed program.
mkdir -p "$scratch/mybin"
ln -s "$launcher" "$scratch/mybin/qb"
rm -rf "$scratch/home-link"; mkdir -p "$scratch/home-link"
(cd "$work" && HOME="$scratch/home-link" QUARNEL_STANDIN_RECORD="$record" "$scratch/mybin/qb" >/dev/null 2>&1)
if links_point_home "$scratch/home-link/.local/share/quarnelbox" quarnelbox console skins >/dev/null; then
    pass "started through a link to the launcher"
else
    fail "started through a link to the launcher: the links do not point at the installed program"
fi

# The per-user folder cannot be made: one line, a non-zero status, no front end. (Without a display;
# with one, see below.)
blocker="$scratch/blocker"
echo file >"$blocker"
for xdg in "$blocker" "$blocker/sub"; do
    run_launcher "$scratch/home of args" "$xdg" "a b.txt"
    status=$?
    lines=$(wc -l <"$scratch/err")
    if [ "$status" -ne 0 ] && [ "$lines" -eq 1 ] && [ ! -f "$record" ] &&
        grep -q "^quarnelbox: cannot make the per-user folder $xdg/quarnelbox: " "$scratch/err"; then
        pass "unusable per-user folder under $xdg: $(cat "$scratch/err")"
    else
        fail "unusable per-user folder under $xdg: status $status, stderr: $(cat "$scratch/err")"
    fi
done
run_launcher "" - "a b.txt"
status=$?
if [ "$status" -ne 0 ] && [ "$(wc -l <"$scratch/err")" -eq 1 ] && [ ! -f "$record" ]; then
    pass "no HOME and no XDG_DATA_HOME: $(cat "$scratch/err")"
else
    fail "no HOME and no XDG_DATA_HOME: status $status, stderr: $(cat "$scratch/err")"
fi

# Started from a menu (standard error no terminal) with a display, the same line shows in a window:
# the program is started only to show it.
blocked="$blocker/sub"
LAUNCHER_DISPLAY=:77 run_launcher "$scratch/home of args" "$blocked" "a b.txt"
status=$?
shown=$(tail -n +2 "$record" 2>/dev/null | tr '\0' '|')
if [ "$status" -ne 0 ] &&
    [[ "$shown" == "--show-launcher-error|quarnelbox: cannot make the per-user folder $blocked/quarnelbox: "* ]]; then
    pass "unusable per-user folder from the menu: shown in a window"
else
    fail "unusable per-user folder from the menu: status $status, the program got: $shown"
fi

# --- The real front end, through the installed launcher -------------------------------------------
mkdir -p "$scratch/home-real"
check_real_start "$prefix/bin/quarnelbox" "$scratch/home-real" "$work" "$prefix/lib/quarnelbox" \
    "installed tree"

# Under X11 the window's class is the one the desktop entry names, so a desktop groups the window
# under the entry's icon.
wm_class=$(sed -n 's/^StartupWMClass=//p' "$entry")
mkdir -p "$scratch/home-x11"
classes=$(cd "$work" && env -u QT_QPA_PLATFORM HOME="$scratch/home-x11" timeout 60 \
    xvfb-run -a -s "-screen 0 800x600x24" sh -c '
        "$1" & pid=$!
        tries=0
        while [ "$tries" -lt 150 ]; do
            found=$(xwininfo -root -tree 2>/dev/null | grep -o "(\"[^\"]*\" \"[^\"]*\")")
            [ -n "$found" ] && break
            sleep 0.1
            tries=$((tries + 1))
        done
        kill "$pid"
        printf "%s\n" "$found"' sh "$prefix/bin/quarnelbox" 2>"$scratch/x11.err")
if grep -qxF "(\"quarnelbox\" \"$wm_class\")" <<<"$classes"; then
    pass "the window's WM_CLASS is (\"quarnelbox\" \"$wm_class\"), as StartupWMClass says"
else
    fail "StartupWMClass=$wm_class but the window's classes are: $classes $(cat "$scratch/x11.err")"
fi

# --- Uninstalling ---------------------------------------------------------------------------------
# What the README gives removes every file, link and folder of the program's own, and nothing else.
mkdir -p "$root/usr/share/keep" && echo mine >"$root/usr/share/keep/file"
install_tree "$root" || fail "cmake --install failed"  # the manifest is this install's again
if DESTDIR="$root" cmake -P "$build/uninstall.cmake" >"$scratch/uninstall.log" 2>&1; then
    left=$(cd "$root" && find . \( -type f -o -type l \) ! -path ./usr/share/keep/file)
    own=$(cd "$root" && find . -path '*quarnelbox*')
    if [ -z "$left" ] && [ -z "$own" ] && [ -f "$root/usr/share/keep/file" ]; then
        pass "uninstall removes all it installed"
    else
        fail "uninstall leaves: $left $own"
    fi
else
    fail "uninstall failed: $(cat "$scratch/uninstall.log")"
fi

[ "$fails" -eq 0 ] || { echo "$fails check(s) failed" >&2; exit 1; }
