#!/usr/bin/env bash
# The native services under AddressSanitizer and UndefinedBehaviorSanitizer (clang), their unit
# tests, then a bounded fuzz run of the name order and the folder reply writer. A separate build
# folder; the page and the window are not built.
set -euo pipefail
cd "$(dirname "$0")/.."

cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DQUILLMERE_TESTS=ON -DQUILLMERE_WINDOW=OFF -DQUILLMERE_SANITIZE=ON -DQUILLMERE_FUZZ=ON
cmake --build build-sanitize --target services_tests natural_less_fuzz folder_reply_fuzz "$@"
# Leak checking needs ptrace, which containers often forbid; memory errors are what is looked for.
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
build-sanitize/native/tests/services_tests
ctest --test-dir build-sanitize --output-on-failure -R '^fuzz_'
