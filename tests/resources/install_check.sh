#!/usr/bin/env bash
# Installs the build into a fresh prefix and checks what a desktop and a user get: the launchers
# start the programs from the installed application folder, the desktop files sit where the
# desktop looks for them, the MIME type compiles, and nothing a build run wrote is shipped.
# Usage: install_check.sh BUILD_DIR
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null

fail() { echo "install check: $*" >&2; exit 1; }

for file in \
    bin/pictavo bin/pictavo-make \
    lib/pictavo/pictavo-make lib/pictavo/BrenwickEncoder.so lib/pictavo/libxToMp2.so \
    lib/pictavo/brenwickskinpss.smf "lib/pictavo/help/GettingStart/Getting Starte.htm" \
    lib/pictavo/help/tips.txt lib/pictavo/res/ui/pictavo.svg \
    lib/pictavo/profile/avoutput/profile_group.xml lib/pictavo/menu_pic/default.mp3 \
    share/applications/io.github.pictavo.Pictavo.desktop \
    share/metainfo/io.github.pictavo.Pictavo.metainfo.xml \
    share/mime/packages/io.github.pictavo.Pictavo.xml \
    share/icons/hicolor/scalable/apps/io.github.pictavo.Pictavo.svg \
    share/icons/hicolor/48x48/apps/io.github.pictavo.Pictavo.png; do
    [ -f "$prefix/$file" ] || fail "missing $file"
done
for program in bin/pictavo bin/pictavo-make lib/pictavo/pictavo-make; do
    [ -x "$prefix/$program" ] || fail "$program is not executable"
done
# A build copy that has been run holds preferences, a log and project folders: never installed.
for leftover in "$prefix"/lib/pictavo/{.build-tree,referenceFile.xml,log.txt,Project_*,project*.prg}; do
    [ ! -e "$leftover" ] || fail "installed the build's $(basename "$leftover")"
done

# The launcher runs the installed program, found through a link as well, and that program reads
# the profiles beside itself.
mkdir -p "$prefix/elsewhere"
ln -s "$prefix/bin/pictavo-make" "$prefix/elsewhere/pictavo-make"
for launcher in "$prefix/bin/pictavo-make" "$prefix/elsewhere/pictavo-make"; do
    output=$(cd / && env -u PICTAVO_APP_DIR HOME="$prefix/home" XDG_DATA_HOME="$prefix/data" \
        QT_QPA_PLATFORM=offscreen "$launcher" --list-profiles 2>/dev/null) ||
        fail "$launcher --list-profiles failed"
    grep -q "DVD (PAL)" <<<"$output" || fail "$launcher listed no profiles"
done

# The shared MIME database accepts the type and keeps its file-name pattern.
if command -v update-mime-database >/dev/null; then
    update-mime-database "$prefix/share/mime" || fail "update-mime-database refused the type"
    grep -q '\*\.prg' "$prefix/share/mime/globs2" || fail "the .prg pattern is not registered"
fi
echo "install check: ok"
