#!/usr/bin/env bash
# Builds the Debian package, checks it with lintian, unpacks it into a read-only root and runs
# the installed programs from there as a user would: pictavo-make makes the demo project's
# videos into a folder of the user's, pictavo prints its version. Nothing may be written below
# the unpacked root (the check compares a listing, so it holds when run as root too).
# Usage: package_check.sh SOURCE_DIR PACKAGE_BUILD_DIR
set -euo pipefail
source=$1
build=$2
work=$(mktemp -d)
cleanup() { chmod -R u+w "$work" 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT

fail() { echo "package check: $*" >&2; exit 1; }

export CMAKE_BUILD_PARALLEL_LEVEL=2
package=$("$source/scripts/package" "$build" "$work/out" | tail -n 1)
[ -f "$package" ] || fail "scripts/package made no package"
case "$(basename "$package")" in
    pictavo_*_"$(dpkg --print-architecture)".deb) ;;
    *) fail "unexpected package name $(basename "$package")" ;;
esac

lintian --fail-on error --tag-display-limit 0 "$package" || fail "lintian reports errors"

# What the package holds and what it needs.
contents=$(dpkg-deb -c "$package" | awk '{print $6}')
for file in \
    ./usr/bin/pictavo ./usr/bin/pictavo-make \
    ./usr/lib/pictavo/pictavo ./usr/lib/pictavo/pictavo-make ./usr/lib/pictavo/BrenwickEncoder.so \
    ./usr/lib/pictavo/samples/demo.prg \
    ./usr/share/applications/io.github.pictavo.Pictavo.desktop \
    ./usr/share/metainfo/io.github.pictavo.Pictavo.metainfo.xml \
    ./usr/share/mime/packages/io.github.pictavo.Pictavo.xml \
    ./usr/share/icons/hicolor/scalable/apps/io.github.pictavo.Pictavo.svg \
    ./usr/share/doc/pictavo/copyright; do
    grep -qxF "$file" <<<"$contents" || fail "the package lacks $file"
done
for leftover in .build-tree referenceFile.xml log.txt; do
    ! grep -q "/usr/lib/pictavo/$leftover\$" <<<"$contents" || fail "the package holds $leftover"
done
depends=$(dpkg-deb -f "$package" Depends)
for needed in libqt6widgets6 libavcodec qt6-image-formats-plugins gstreamer1.0-plugins-good; do
    grep -q "$needed" <<<"$depends" || fail "Depends lacks $needed: $depends"
done
# No path of the build machine goes into the installation.
root="$work/root"
dpkg-deb -x "$package" "$root"
! grep -rlF "$build" "$root/usr/lib/pictavo/samples" || fail "the demo project names the build folder"

chmod -R a-w "$root"
listing() { (cd "$root" && find . -printf '%p %s %T@ %m\n' | sort); }
before=$(listing)

home="$work/home"
mkdir -p "$home" "$work/videos" "$work/tmp"
run() {
    (cd "$work" && env -i PATH=/usr/bin:/bin HOME="$home" TMPDIR="$work/tmp" \
        QT_QPA_PLATFORM=offscreen "$@")
}
version=$(run "$root/usr/bin/pictavo" --version) || fail "pictavo --version failed"
grep -q "Pictavo" <<<"$version" || fail "pictavo --version printed: $version"
videos=$(run "$root/usr/bin/pictavo-make" -q -o "$work/videos" "$root/usr/lib/pictavo/samples/demo.prg") ||
    fail "pictavo-make on the demo project failed"
[ -n "$videos" ] || fail "pictavo-make made no video"
while read -r video; do
    [ -s "$video" ] || fail "$video is missing or empty"
    case "$video" in "$work/videos/"*) ;; *) fail "a video went to $video" ;; esac
done <<<"$videos"

[ "$(listing)" = "$before" ] || {
    diff <(echo "$before") <(listing) >&2 || true
    fail "something was written below the unpacked root"
}
# The program's own files went to the user's folders.
[ -f "$home/.local/share/pictavo/log.txt" ] || fail "no log in the user's data folder"
echo "package check: ok ($(basename "$package"))"
