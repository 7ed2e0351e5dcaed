#!/usr/bin/env bash
# Builds the viewer and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake -S . -B build -G Ninja
cmake --build build
if [[ -x build/native/shell/quillmere ]]; then
    exec build/native/shell/quillmere
fi
echo "Built the services and quillmere-invoke; the viewer window is not part of this build yet."
