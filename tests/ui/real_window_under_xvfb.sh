#!/usr/bin/env bash
# The real program in a real X server: it opens the demo project, shows every page and dialog,
# plays a slideshow preview with its music through the system's playback (a machine without a
# sound card included) and ends, without a crash or a hang. Usage: real_window_under_xvfb.sh APPDIR
set -euo pipefail
app="$1"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
# An application folder of its own (links to the real one, without the build's mark): like an
# installed copy, the run keeps its project folders, preferences and log in its own data folder,
# never mixed with other tests'.
mkdir -p "$scratch/app"
for entry in "$app"/*; do
    name="$(basename "$entry")"
    case "$name" in Project_* | log.txt | referenceFile.xml | project*.prg) continue ;; esac
    ln -s "$entry" "$scratch/app/$name"
done
export PICTAVO_APP_DIR="$scratch/app" XDG_CONFIG_HOME="$scratch/config" \
    XDG_DATA_HOME="$scratch/data" XDG_RUNTIME_DIR="$scratch/runtime" QT_QPA_PLATFORM=xcb
# The system libraries behind a real window keep memory until the end; leaks of our own code are
# looked for by the other tests.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
timeout 120 xvfb-run -a -s "-screen 0 1600x1200x24" "$app/pictavo" --screenshots "$scratch/shots" \
    "$app/samples/demo.prg"
for picture in main-photos music-4x3 music-16x9 about help; do
    test -s "$scratch/shots/$picture.png" || { echo "missing $picture.png" >&2; exit 1; }
done
grep -q "Software start!" "$scratch/data/pictavo/log.txt"
if ls "$scratch/app" | grep -qE '^(log.txt|referenceFile.xml|Project_)'; then
    echo "the run wrote into its application folder" >&2
    exit 1
fi
echo "the real window ran and ended"
