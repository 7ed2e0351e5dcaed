#!/usr/bin/env bash
# Builds the Windows programs and their tests with mingw-w64 in build-win/ and runs the tests under
# Wine, in a Wine prefix inside that folder. Needs a native build in build/ first (its page build
# and page packer), as scripts/test.sh makes; the libraries for Windows are built once and kept
# in build-win/deps. Prints how long each step took.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=$root/build-win
started=$SECONDS
step() { echo "windows: $1 ($((SECONDS - started)) s)"; }

scripts/cross-deps.sh "$build/deps"
step "libraries ready"
cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
    -DQUILLMERE_CROSS_DEPS="$build/deps" \
    -DQUILLMERE_HOST_PACKER="$root/build/native/tools/pack_page_files" \
    -DQUILLMERE_WINDOW=OFF -DQUILLMERE_TESTS=ON >/dev/null
cmake --build "$build" -j2
step "built"

# Wine's server stays between the tests and is stopped at the end, whatever the outcome. The
# window test needs a display, and the server keeps the display it started with, so the whole run
# gets one.
export WINEPREFIX=$build/wine
trap 'WINEPREFIX=$build/wine wineserver -k 2>/dev/null || true' EXIT
# A test that fails is run once more: Wine now and then ends a program before it has started,
# with no output at all, and one such start says nothing about the code under test. A test that
# fails twice fails the stage.
xvfb-run -a -s "-screen 0 1600x1000x24" ctest --test-dir "$build" --output-on-failure --timeout 300 \
    --repeat until-pass:2
step "tests done"
