# Shared settings of the Windows build scripts; sourced, not run.
# RELAY_WIN_BUILD: the build tree (default build/windows in the source tree); the dependencies are
# built once into its deps/ folder and kept there.
RELAY_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
RELAY_WIN_BUILD=${RELAY_WIN_BUILD:-$RELAY_ROOT/build/windows}
RELAY_WIN_DEPS=$RELAY_WIN_BUILD/deps
RELAY_WIN_PREFIX=$RELAY_WIN_DEPS/prefix
RELAY_HOST=x86_64-w64-mingw32
RELAY_JOBS=${RELAY_JOBS:-$(nproc)}

source "$RELAY_ROOT/scripts/common.sh"

say() { printf '== %s\n' "$*"; }

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# Debian packages the Windows build and its tests need (tcl: Tcl's own install step runs tclsh).
relay_win_packages=(g++-mingw-w64-x86-64-posix libz-mingw-w64-dev wine64 dpkg-dev zip unzip cmake make pkg-config googletest
    tcl
    xvfb xauth xdotool openbox)

# wine64 without its recommends: no 32-bit parts are needed.
install_windows_packages() { install_packages --no-recommends "${relay_win_packages[@]}"; }

# apt-get source needs a deb-src entry: made from the machine's own deb entry.
ensure_deb_src() {
    if grep -rqsE '^(Types:.*deb-src|deb-src )' /etc/apt/sources.list /etc/apt/sources.list.d/; then
        return
    fi
    local src
    src=$(grep -lsE '^Types:.*\bdeb\b' /etc/apt/sources.list.d/*.sources | head -n1 || true)
    if [ -n "$src" ]; then
        sed -E 's/^Types:.*/Types: deb-src/' "$src" |
            as_root tee /etc/apt/sources.list.d/relay-deb-src.sources >/dev/null
    else
        grep -E '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' |
            as_root tee /etc/apt/sources.list.d/relay-deb-src.list >/dev/null
    fi
    as_root apt-get update -qq
}
