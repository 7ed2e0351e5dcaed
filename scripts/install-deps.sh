#!/usr/bin/env bash
# Installs the Debian packages the build, the viewer and the tests need, when any is missing.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config clang-format
    nlohmann-json3-dev libgtest-dev libgmock-dev libbrotli-dev
    libgtk-3-dev libwebkit2gtk-4.1-dev
    # The interface is Japanese: without a Japanese font a fresh system shows it as empty boxes.
    fonts-noto-cjk
)
if [[ "${1:-}" == "--test" ]]; then
    # xclip: the copy test reads the clipboard; poppler-utils: the print test reads the PDF back.
    packages+=(xvfb xauth dbus dbus-x11 openbox xdotool xclip webkit2gtk-driver poppler-utils)
    # The sanitiser build and the fuzz runs: clang with its sanitiser and libFuzzer runtimes.
    packages+=(clang libclang-rt-dev)
    # The Windows build's tests: the cross compiler, and Wine to run them (scripts/test-windows.sh).
    packages+=(g++-mingw-w64-x86-64-posix wine wine64)
    # cmark-gfm: the Markdown comparison test renders its corpus with it as the reference.
    packages+=(cmark-gfm)
    # The package test: the metadata validators, the package's dependency reader, and a clean
    # Debian root to install it into.
    packages+=(desktop-file-utils appstream dpkg-dev debootstrap)
fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
    missing+=(nodejs npm)
fi

if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    sudo_cmd=()
    [[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
    "${sudo_cmd[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
