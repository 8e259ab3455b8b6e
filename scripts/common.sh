# Shared by the set-up scripts: installing Debian packages and building the relay.
# shellcheck shell=bash

top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# Packages the relay needs to build and run.
build_packages=(cmake g++ make pkg-config tcl8.6-dev tk8.6-dev zlib1g-dev libx11-dev libxcomposite-dev
    libxrandr-dev libutf8proc-dev tesseract-ocr tesseract-ocr-eng)
# Packages the tests add.
test_packages=(libgtest-dev libbenchmark-dev xvfb xauth x11-utils xdotool openbox tk8.6 fonts-dejavu-core)

# Installs the packages that are missing, with sudo unless root; a first argument
# --no-recommends leaves their recommended packages out.
install_packages() {
    local options=()
    if [ "${1:-}" = --no-recommends ]; then
        options=(--no-install-recommends)
        shift
    fi
    local missing=()
    local pkg
    for pkg in "$@"; do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    echo "Installing: ${missing[*]}"
    "${sudo[@]}" apt-get update -q
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q "${options[@]}" "${missing[@]}"
}

# Configures and builds into $1 with the remaining arguments as CMake options.
build_relay() {
    local dir=$1
    shift
    cmake -S "$top" -B "$dir" "$@"
    cmake --build "$dir" -j "$(nproc)"
}
