#!/usr/bin/env bash
# Fails when a C++ source is not formatted as .clang-format says.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files --cached --others --exclude-standard -- 'native/*.cpp' 'native/*.h' 'bench/*.cpp' 'bench/*.h')
((${#files[@]})) || exit 0
clang-format --dry-run -Werror "${files[@]}"
echo "C++ formatting ok (${#files[@]} files)"
