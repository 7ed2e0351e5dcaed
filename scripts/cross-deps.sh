#!/usr/bin/env bash
# Builds the libraries the Windows cross build needs into PREFIX (default build-win/deps), once:
# Brotli from Debian's source package, GoogleTest from Debian's /usr/src/googletest, and a copy of
# the nlohmann-json headers (the cross build must never search the build machine's /usr/include).
# Each part is skipped when its stamp says it is already there.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
prefix=$(realpath -m "${1:-build-win/deps}")
work=$prefix/work
toolchain=$root/cmake/mingw-w64-x86_64.cmake
mkdir -p "$prefix" "$work"

cross_cmake() {
    local src=$1 bin=$2
    shift 2
    cmake -S "$src" -B "$bin" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF "$@" >"$bin.log" 2>&1
    cmake --build "$bin" -j2 >>"$bin.log" 2>&1
    cmake --install "$bin" >>"$bin.log" 2>&1
}

if [[ ! -f $prefix/.nlohmann-json ]]; then
    mkdir -p "$prefix/include" "$prefix/share/cmake"
    cp -r /usr/include/nlohmann "$prefix/include/"
    cp -r /usr/share/cmake/nlohmann_json "$prefix/share/cmake/"
    touch "$prefix/.nlohmann-json"
fi

if [[ ! -f $prefix/.googletest ]]; then
    echo "Building GoogleTest for Windows"
    cross_cmake /usr/src/googletest "$work/googletest" -Dgtest_disable_pthreads=OFF
    touch "$prefix/.googletest"
fi

if [[ ! -f $prefix/.brotli ]]; then
    echo "Building Brotli for Windows from Debian's source package"
    # apt with its own source list and state inside the build folder: the system's lists stay
    # as they are, and only the source lines of the system's own Debian archives are read.
    apt_dir=$work/apt
    rm -rf "$apt_dir"
    mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$apt_dir/sources.list.d"
    : >"$apt_dir/sources.list"
    if [[ -f /etc/apt/sources.list ]]; then
        sed -n 's/^deb \(.*debian.*\)$/deb-src \1/p' /etc/apt/sources.list >>"$apt_dir/sources.list"
    fi
    for f in /etc/apt/sources.list.d/*.sources; do
        [[ -f $f ]] && grep -q 'debian' "$f" || continue
        sed 's/^Types:.*$/Types: deb-src/' "$f" >"$apt_dir/sources.list.d/$(basename "$f")"
    done
    apt_opts=(-o "Dir::Etc::SourceList=$apt_dir/sources.list"
        -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
        -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache"
        -o "APT::Sandbox::User=root")
    apt-get "${apt_opts[@]}" update -qq
    rm -rf "$work/brotli-src"
    mkdir -p "$work/brotli-src"
    # The newest source with Debian's patches applied (dpkg-source comes with build-essential);
    # when a mirror lacks the security archive's sources, the release's own version.
    codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
    (cd "$work/brotli-src" && { apt-get "${apt_opts[@]}" source -qq brotli ||
        apt-get "${apt_opts[@]}" source -qq "brotli/$codename"; }) >"$work/brotli-src.log" 2>&1
    src=$(find "$work/brotli-src" -mindepth 1 -maxdepth 1 -type d | head -n1)
    cross_cmake "$src" "$work/brotli" -DBROTLI_DISABLE_TESTS=ON
    # Only the static libraries, under the names the .pc files give, so linking takes them.
    for lib in common dec enc; do
        [[ -f $prefix/lib/libbrotli$lib-static.a ]] &&
            mv "$prefix/lib/libbrotli$lib-static.a" "$prefix/lib/libbrotli$lib.a"
        rm -f "$prefix/lib/libbrotli$lib.dll.a" "$prefix/bin/libbrotli$lib.dll"
    done
    # A static link needs the common part named too, not only as a private requirement.
    sed -i 's/^Libs: \(.*-lbrotli\(dec\|enc\)\)$/Libs: \1 -lbrotlicommon/' \
        "$prefix/lib/pkgconfig/libbrotlidec.pc" "$prefix/lib/pkgconfig/libbrotlienc.pc"
    touch "$prefix/.brotli"
fi
