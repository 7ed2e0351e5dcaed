#!/usr/bin/env bash
# Builds everything and runs every test: native unit tests, page tests, formatting and the
# end-to-end tests in a virtual display, then the Windows build's tests under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh --test
cmake -S . -B build -G Ninja -DQUILLMERE_TESTS=ON
cmake --build build
xvfb-run -a -s "-screen 0 1600x1000x24" dbus-run-session -- \
    ctest --test-dir build --output-on-failure --timeout 600 "$@"
# The native services under the sanitisers, with bounded fuzz runs.
scripts/sanitize.sh
scripts/test-windows.sh
