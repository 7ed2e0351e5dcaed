#!/usr/bin/env bash
# Installs the viewer's Debian package into a clean Debian 12 root and checks that it works there:
# `quillmere --version` prints the version and `quillmere-invoke app_docs_dir` finds the manual.
#
#   scripts/test-deb.sh [build folder]
#
# Needs root and Debian's mirror (the one apt uses on this machine). The clean root is made once
# with debootstrap and kept as a tarball in /var/cache/quillmere (or $QUILLMERE_DEB_CACHE), with
# apt's lists and the packages the viewer depends on, so later runs download nothing new.
# Exits 77 (skipped) when not run as root.
set -euo pipefail
cd "$(dirname "$0")/.."

build=$(realpath "${1:-build}")
cache=${QUILLMERE_DEB_CACHE:-/var/cache/quillmere}
if [[ $(id -u) -ne 0 ]]; then
    echo "skipped: the package test needs root (debootstrap, chroot)"
    exit 77
fi

mirror=http://deb.debian.org/debian
if [[ -f /etc/apt/sources.list.d/debian.sources ]]; then
    mirror=$(awk '/^URIs:/ { print $2; exit }' /etc/apt/sources.list.d/debian.sources)
elif [[ -f /etc/apt/sources.list ]]; then
    mirror=$(awk '/^deb / && $2 ~ /^https?:/ { print $2; exit }' /etc/apt/sources.list)
fi

started=$SECONDS
rm -f "$build"/quillmere_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/quillmere_*.deb)

mkdir -p "$cache/archives/partial" "$cache/lists/partial"
root_tar=$cache/debian12-root.tar
if [[ ! -f $root_tar ]]; then
    echo "making a clean Debian 12 root with debootstrap from $mirror (once; cached in $cache)"
    fresh=$(mktemp -d)
    debootstrap --variant=minbase bookworm "$fresh" "$mirror" >"$cache/debootstrap.log" 2>&1 ||
        { tail -20 "$cache/debootstrap.log"; rm -rf "$fresh"; exit 1; }
    tar -C "$fresh" -cf "$root_tar.part" . && mv "$root_tar.part" "$root_tar"
    rm -rf "$fresh"
fi

root=$(mktemp -d)
proc_mounted=false
clean_up() {
    if $proc_mounted; then umount "$root/proc" || true; fi
    rm -rf "$root"
}
trap clean_up EXIT
tar -C "$root" -xf "$root_tar"
# The caches are copied in and back (hard links where they share a file system), so the test
# needs no mount rights; /proc is given when it can be, for the packages' scripts.
copy_tree() {
    rm -rf "$2"
    cp -al "$1" "$2" 2>/dev/null || { rm -rf "$2" && cp -a "$1" "$2"; }
}
copy_tree "$cache/archives" "$root/var/cache/apt/archives"
copy_tree "$cache/lists" "$root/var/lib/apt/lists"
if mount -t proc proc "$root/proc" 2>/dev/null; then proc_mounted=true; fi
cp /etc/resolv.conf "$root/etc/resolv.conf"
cp "$deb" "$root/tmp/quillmere.deb"

in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 "$@"; }
# apt's download user may not write into folders made by root here.
echo 'APT::Sandbox::User "root";' >"$root/etc/apt/apt.conf.d/90quillmere-test"
# The lists are refreshed only when a day old: a cached run needs no download at all.
updated=false
if [[ -z $(find "$root/var/lib/apt/lists" -maxdepth 1 -name '*_Packages' -mtime -1 -print -quit) ]]; then
    in_root apt-get update -qq
    updated=true
fi
in_root env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y -qq --no-install-recommends /tmp/quillmere.deb >"$cache/install.log" 2>&1 ||
    { tail -30 "$cache/install.log"; exit 1; }
if $updated; then
    rm -rf "$cache/lists" && cp -a "$root/var/lib/apt/lists" "$cache/lists"
fi
cp -n "$root/var/cache/apt/archives/"*.deb "$cache/archives/" 2>/dev/null || true

version=$(in_root quillmere --version)
docs=$(in_root quillmere-invoke app_docs_dir)
echo "in the clean root: quillmere --version -> $version; quillmere-invoke app_docs_dir -> $docs"
[[ $version == "Quillmere $(dpkg-deb -f "$deb" Version)" ]] || { echo "unexpected version: $version"; exit 1; }
[[ $docs == '"/usr/share/quillmere/docs"' ]] || { echo "manual not found: $docs"; exit 1; }
in_root test -f /usr/share/applications/com.bramblecote.quillmere.desktop
in_root test -f /usr/share/icons/hicolor/256x256/apps/com.bramblecote.quillmere.png
echo "package test passed in $((SECONDS - started)) s ($(basename "$deb"))"
