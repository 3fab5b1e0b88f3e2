#!/usr/bin/env bash
# The Debian package: built by cpack from this build, its contents match the install layout, lintian
# finds no error or warning, and a copy unpacked anywhere starts through its launcher.
#   test_package.sh BUILD_DIR SOURCE_DIR APP_ID TOOL...   (the console tools' names)
set -uo pipefail
build=$1 source=$2 app_id=$3
tools=("${@:4}")
. "$source/tests/packaging/lib.sh"

if ! cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/pkg" >"$scratch/cpack.log" 2>&1; then
    cat "$scratch/cpack.log" >&2
    fail "cpack -G DEB failed"
    exit 1
fi
deb=$(echo "$scratch"/pkg/quarnelbox_*.deb)
[ -f "$deb" ] || { fail "no quarnelbox_*.deb made"; exit 1; }
pass "cpack made $(basename "$deb")"

# --- Control fields ----------------------------------------------------------------------------
version=$(sed -n 's/^project(Quarnelbox VERSION \([0-9.]*\).*/\1/p' "$source/CMakeLists.txt")
[ "$(dpkg-deb -f "$deb" Package)" = quarnelbox ] || fail "package name is $(dpkg-deb -f "$deb" Package)"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "version $(dpkg-deb -f "$deb" Version), project $version"
[ "$(dpkg-deb -f "$deb" Recommends)" = "xterm | x-terminal-emulator, libglib2.0-bin" ] || fail "Recommends: $(dpkg-deb -f "$deb" Recommends)"
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libqt6widgets6 libc6 libstdc++6; do
    [[ "$depends" == *"$lib ("* ]] || fail "Depends lacks $lib with a version from dpkg-shlibdeps: $depends"
done
pass "control: quarnelbox $version, Depends: $depends"

# --- Contents ------------------------------------------------------------------------------------
# dpkg-deb -c: mode owner size date time path [-> target]; folders are left out like in the layout.
dpkg-deb -c "$deb" | awk '
    $1 ~ /^d/ { next }
    {
        path = $6; sub(/^\.\//, "", path)
        for (i = 7; i <= NF; i++) path = path " " $i
        if ($1 ~ /^-..x/) path = path " (x)"
        print path
    }' | LC_ALL=C sort >"$scratch/deb.list"
if diff <(expected_layout "usr/") "$scratch/deb.list" >"$scratch/deb.diff"; then
    pass "dpkg-deb -c matches the layout"
else
    fail "the package contents differ from the layout (< expected, > package):"
    cat "$scratch/deb.diff" >&2
fi

# --- lintian ----------------------------------------------------------------------------------------
lintian "$deb" >"$scratch/lintian.out" 2>&1
if grep -E '^(E|W): ' "$scratch/lintian.out" >"$scratch/lintian.bad"; then
    fail "lintian:"
    cat "$scratch/lintian.bad" >&2
else
    pass "lintian shows no error or warning"
fi

# --- Unpacked anywhere, it starts through its launcher ---------------------------------------------
unpacked="$scratch/unpacked here"
dpkg -x "$deb" "$unpacked" || fail "dpkg -x failed"
mkdir -p "$scratch/home" "$scratch/elsewhere"
check_real_start "$unpacked/usr/bin/quarnelbox" "$scratch/home" "$scratch/elsewhere" \
    "$unpacked/usr/lib/quarnelbox" "unpacked package"
for tool in "${tools[@]}"; do
    "$unpacked/usr/bin/$tool" --version | grep -q "^$tool (Quarnelbox) $version" ||
        fail "$tool through its link in bin/ does not answer --version"
done

[ "$fails" -eq 0 ] || { echo "$fails check(s) failed" >&2; exit 1; }
