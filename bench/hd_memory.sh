#!/usr/bin/env bash
# Peak memory (maximum resident set) of pictavo-make making HD videos from 12-megapixel
# photos: Full HD 1080p H.264 with 50 and with 500 photos, 4K UHD H.265 with 50 photos (pan and
# zoom on every photo, random transitions, 1 s shown and 1 s of transition each).
#
#   bench/hd_memory.sh [BUILD_DIR] [SECONDS]
#       defaults: build/release (build pictavo-make and the resources first); SECONDS (default
#       120) bounds each run: a run still going then is interrupted (pictavo-make stops at the
#       next frame and keeps what it made). Everything that grows with the number of photos is
#       made before the first frame, so a bounded run shows the peak of the whole run.
set -euo pipefail
cd "$(dirname "$0")/.."

build="${1:-build/release}"
limit="${2:-120}"
make="$build/app/pictavo-make"
[ -x "$make" ] || { echo "hd_memory: $make not built" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "hd_memory: /usr/bin/time missing (scripts/setup-deps)" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen

# One 12-megapixel camera-like photo, hard-linked under 500 names.
mkdir -p "$work/photos"
ffmpeg -loglevel error -f lavfi -i "testsrc2=size=4000x3000:rate=1" -frames:v 1 -q:v 3 \
    "$work/photos/photo0000.jpg"
for i in $(seq 1 499); do
    ln "$work/photos/photo0000.jpg" "$(printf '%s/photos/photo%04d.jpg' "$work" "$i")"
done

run() {
    local profile="$1" count="$2"
    local input="$work/in-$count"
    rm -rf "$input" "$work/out"
    mkdir -p "$input" "$work/out"
    find "$work/photos" -name '*.jpg' | sort | head -n "$count" | while read -r photo; do
        ln "$photo" "$input/"
    done
    local start end status=0
    start=$(date +%s.%N)
    /usr/bin/time -f '%M %U %S' -o "$work/usage" timeout -s INT "$limit" \
        "$make" -q -p "$profile" --seed 7 --display 1 --transition-seconds 1 \
        --transition random --motion-mode pan/zoom -o "$work/out" "$input" >/dev/null 2>&1 ||
        status=$?
    end=$(date +%s.%N)
    local frames
    frames=$(ffprobe -v error -count_packets -select_streams v:0 \
        -show_entries stream=nb_read_packets -of default=nw=1:nk=1 "$work/out"/*.* 2>/dev/null ||
        echo "?")
    read -r kilobytes user system < <(tail -n 1 "$work/usage")
    awk -v p="$profile" -v n="$count" -v k="$kilobytes" -v w="$start" -v e="$end" \
        -v f="$frames" -v s="$status" 'BEGIN {
            printf "%-34s %4d photos: peak %6.1f MB, %6.1f s wall, %s frames%s\n", p, n,
                   k / 1024, e - w, f, (s == 0 ? "" : " (bounded run, status " s ")") }'
}

echo "machine: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg)"
run "Full HD 1080p (H.264, AAC) MP4" 50
run "Full HD 1080p (H.264, AAC) MP4" 500
run "4K UHD (H.265/HEVC, AAC) MP4" 50
