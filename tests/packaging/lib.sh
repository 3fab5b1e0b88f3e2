# Shared by the install and package tests: the expected layout, listing a tree, starting the real
# front end through a launcher. Sourced by bash; needs $build, $source, $app_id and $tools (the
# console tools' names).

fails=0
fail() {
    printf 'FAIL: %s\n' "$*" >&2
    fails=$((fails + 1))
}
pass() { printf 'ok: %s\n' "$*"; }

scratch=$(mktemp -d "${TMPDIR:-/tmp}/quarnel-pkg.XXXXXX")
cleanup() {
    # Any front end still running from this test is ended first.
    for pid in "${started_pids[@]}"; do kill "$pid" 2>/dev/null; done
    rm -rf "$scratch"
}
started_pids=()
trap cleanup EXIT
export XDG_RUNTIME_DIR="$scratch/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"

# The expected listing of a tree installed under a prefix, with the prefix's own path in front.
expected_layout() { # prefix-in-listing (e.g. "" or "usr/")
    {
        grep -v '^#' "$source/tests/packaging/layout.txt" | sed "s|@ID@|$app_id|g"
        for tool in "${tools[@]}"; do
            printf 'bin/%s -> ../lib/quarnelbox/console/%s\n' "$tool" "$tool"
            printf 'lib/quarnelbox/console/%s (x)\n' "$tool"
            printf 'share/man/man1/%s.1.gz\n' "$tool"
        done
        (cd "$source/data/skins" && find . -type f -printf 'lib/quarnelbox/skins/%P\n')
    } | sed "s|^|$1|" | LC_ALL=C sort
}

# The listing of an installed tree in the same form.
tree_layout() { # folder
    (cd "$1" && find . -mindepth 1 \( -type l -printf '%P -> %l\n' \) -o \
        \( -type f -perm -u+x -printf '%P (x)\n' \) -o \( -type f -printf '%P\n' \)) | LC_ALL=C sort
}

# Installs the build into $1 (DESTDIR) with the prefix /usr.
install_tree() {
    DESTDIR="$1" cmake --install "$build" --prefix /usr >"$scratch/install.log" 2>&1 ||
        { cat "$scratch/install.log" >&2; return 1; }
}

# Starts the real front end through the launcher $1 with HOME=$2, from the folder $3, under the
# offscreen platform; passes when it starts inside the per-user folder with its executable from the
# program folder $4 and creates its quarnelboxconf.txt beside the links. Ends it afterwards.
check_real_start() { # launcher home cwd program_dir label
    local launcher=$1 home=$2 cwd=$3 program_dir=$4 label=$5
    local user_dir="$home/.local/share/quarnelbox" pid waited=0
    (cd "$cwd" && exec env -u XDG_DATA_HOME HOME="$home" QT_QPA_PLATFORM=offscreen \
        "$launcher" "some file" >"$scratch/start.out" 2>&1) &
    pid=$!
    started_pids+=("$pid")
    while [ ! -e "$user_dir/quarnelboxconf.txt" ] && [ "$waited" -lt 200 ]; do
        sleep 0.05
        waited=$((waited + 1))
    done
    local cwd_seen exe_seen
    cwd_seen=$(readlink "/proc/$pid/cwd" 2>/dev/null)
    exe_seen=$(readlink "/proc/$pid/exe" 2>/dev/null)
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    if [ ! -f "$user_dir/quarnelboxconf.txt" ]; then
        fail "$label: the front end did not create $user_dir/quarnelboxconf.txt within 10 s"
        cat "$scratch/start.out" >&2
    elif [ "$cwd_seen" != "$(readlink -f "$user_dir")" ]; then
        fail "$label: the front end ran in '$cwd_seen', not in the per-user folder"
    elif [ "$exe_seen" != "$(readlink -f "$program_dir/quarnelbox")" ]; then
        fail "$label: the running program is '$exe_seen', not the installed front end"
    else
        pass "$label: the front end started in the per-user folder and wrote its configuration there"
    fi
}
