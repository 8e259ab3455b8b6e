#!/usr/bin/env bash
# Builds the relay's Windows dependencies with mingw-w64 into $RELAY_WIN_PREFIX: Tcl/Tk 8.6,
# utf8proc and Google Benchmark from Debian's source packages, googletest from Debian's
# googletest sources. Each one is built once; a stamp file marks it done.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

src=$RELAY_WIN_DEPS/src
mkdir -p "$src" "$RELAY_WIN_PREFIX"
export CC=$RELAY_HOST-gcc-posix CXX=$RELAY_HOST-g++-posix

fetch_sources() {
    local missing=()
    for p in tcl8.6 tk8.6 utf8proc benchmark; do
        compgen -G "$src/${p}_*.orig.tar.*" >/dev/null || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return
    ensure_deb_src
    say "fetching the sources of ${missing[*]}"
    (cd "$src" && apt-get source --download-only -qq "${missing[@]}" 2>/dev/null)
}

unpack() {  # $1: source package; prints the unpacked folder
    local tarball dir
    tarball=$(compgen -G "$src/${1}_*.orig.tar.*" | head -n1)
    dir=$src/$(tar tf "$tarball" | head -n1 | cut -d/ -f1)
    rm -rf "$dir"
    tar xf "$tarball" -C "$src"
    echo "$dir"
}

build_tcl() {
    local dir
    dir=$(unpack tcl8.6)
    say "building Tcl"
    (cd "$dir/win" &&
        ./configure --host=$RELAY_HOST --enable-64bit --disable-shared --prefix="$RELAY_WIN_PREFIX" >/dev/null &&
        make -j"$RELAY_JOBS" >/dev/null && make install >/dev/null)
    echo "$dir" >"$RELAY_WIN_DEPS/tcl.dir"
}

build_tk() {
    local dir tcl
    dir=$(unpack tk8.6)
    tcl=$(cat "$RELAY_WIN_DEPS/tcl.dir")
    say "building Tk"
    (cd "$dir/win" &&
        ./configure --host=$RELAY_HOST --enable-64bit --disable-shared --prefix="$RELAY_WIN_PREFIX" \
            --with-tcl="$tcl/win" >/dev/null &&
        make -j"$RELAY_JOBS" >/dev/null && make install >/dev/null)
    # Tk's resources (cursors, icons) are compiled into each program from these sources.
    rm -rf "$RELAY_WIN_PREFIX/share/tk-rc"
    mkdir -p "$RELAY_WIN_PREFIX/share/tk-rc"
    cp -r "$dir/win/rc" "$dir/generic" "$RELAY_WIN_PREFIX/share/tk-rc/"
    mkdir -p "$RELAY_WIN_PREFIX/share/tk-rc/tcl"
    cp -r "$tcl/generic" "$RELAY_WIN_PREFIX/share/tk-rc/tcl/"
}

build_cmake_project() {  # $1: name, $2: source folder, then extra cmake arguments
    local name=$1 dir=$2
    shift 2
    say "building $name"
    cmake -S "$dir" -B "$RELAY_WIN_DEPS/build-$name" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$RELAY_ROOT/cmake/mingw-toolchain.cmake" \
        -DCMAKE_INSTALL_PREFIX="$RELAY_WIN_PREFIX" "$@" >/dev/null
    cmake --build "$RELAY_WIN_DEPS/build-$name" -j"$RELAY_JOBS" >/dev/null
    cmake --install "$RELAY_WIN_DEPS/build-$name" >/dev/null
}

build_utf8proc() {
    local dir
    dir=$(unpack utf8proc)
    build_cmake_project utf8proc "$dir" -DBUILD_SHARED_LIBS=OFF
    # A static utf8proc must be declared so to its header on Windows.
    mkdir -p "$RELAY_WIN_PREFIX/lib/pkgconfig"
    cat >"$RELAY_WIN_PREFIX/lib/pkgconfig/libutf8proc.pc" <<PC
prefix=$RELAY_WIN_PREFIX
libdir=\${prefix}/lib
includedir=\${prefix}/include

Name: libutf8proc
Description: UTF8 processing
Version: $(basename "$dir" | sed 's/^utf8proc-//')
Libs: -L\${libdir} -lutf8proc
Cflags: -I\${includedir} -DUTF8PROC_STATIC
PC
}

build_googletest() {
    build_cmake_project googletest /usr/src/googletest -DBUILD_GMOCK=OFF -Dgtest_disable_pthreads=OFF
}

build_benchmark() {
    local dir
    dir=$(unpack benchmark)
    # Its feature checks cannot run a cross-built probe: mingw's GCC has both.
    build_cmake_project benchmark "$dir" -DBUILD_SHARED_LIBS=OFF -DBENCHMARK_ENABLE_TESTING=OFF \
        -DBENCHMARK_ENABLE_GTEST_TESTS=OFF -DBENCHMARK_ENABLE_WERROR=OFF -DBENCHMARK_INSTALL_DOCS=OFF \
        -DHAVE_STD_REGEX=1 -DHAVE_STEADY_CLOCK=1
}

step() {  # $1: name; runs build_$1 unless its stamp exists
    local stamp=$RELAY_WIN_DEPS/$1.done
    [ -f "$stamp" ] && return
    "build_$1"
    touch "$stamp"
}

fetch_sources
step tcl
step tk
step utf8proc
step googletest
step benchmark
say "dependencies ready in $RELAY_WIN_PREFIX"
