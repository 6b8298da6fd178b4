#!/usr/bin/env bash
# Picture quality, size and encoding time of the HD encoder settings on Pictavo's own frames,
# against the usual recipe (x264 medium, CRF 20) encoding the same frames.
#
#   bench/hd_quality_table.sh [BUILD_DIR] [SIZE] [CANDIDATES] [ROUNDS]
#       defaults: build/release (build pictavo-make first), SIZE 720 (the "HD 720p (H.264)"
#       profile; 1080 takes "Full HD 1080p (H.264)"), CANDIDATES "all" (the whole table) or
#       "run" (only the recipe and the whole pictavo-make run), ROUNDS 2. The environment
#       variable CANDIDATES replaces the table by its own entries, codec|preset|quality|
#       separated by spaces (e.g. "libx265|veryfast|24| libsvtav1|10|28|").
#
# The slideshow: 5 photos of 4000x3000 (a 12-megapixel camera's size; a test pattern and a
# fractal in turn, with a little grain), 3 s each and a 2 s transition into each, random
# transitions and pan/zoom motions with a fixed seed: 609 frames at 29.97 fps.
#
# 1. pictavo-make --frames renders the frames; they are converted once to raw BT.709 YUV 4:2:0
#    (studio range), the picture every encoder below gets and every SSIM is measured against.
# 2. Every candidate (codec, preset, quality value) encodes the raw frames with ffmpeg (the
#    same libraries the encoder library uses), video only: wall time, bytes, SSIM (all planes).
# 3. The whole run: pictavo-make making the video file with the profile (rendering and
#    encoding, music included); its video stream's bytes and SSIM against the same frames, and
#    its wall time against the recipe's encoding time.
#
# Times are the fastest of the rounds; the machine's load is printed with them.
set -euo pipefail
cd "$(dirname "$0")/.."

build="${1:-build/release}"
size="${2:-720}"
which="${3:-all}"
rounds="${4:-2}"
make="$build/app/pictavo-make"
[ -x "$make" ] || { echo "hd_quality_table: $make not built" >&2; exit 1; }
command -v ffmpeg >/dev/null || { echo "hd_quality_table: ffmpeg not installed" >&2; exit 1; }
case "$size" in
720) profile="HD 720p (H.264, AAC) MP4"; frame_size=1280x720 ;;
1080) profile="Full HD 1080p (H.264, AAC) MP4"; frame_size=1920x1080 ;;
*) echo "hd_quality_table: SIZE is 720 or 1080" >&2; exit 1 ;;
esac

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
photos="$work/Slides"
mkdir -p "$photos" "$work/frames" "$work/run"

for i in 1 3 5; do
    ffmpeg -loglevel error -f lavfi -i "testsrc2=size=4000x3000:rate=1" -vf "noise=alls=6:allf=t" \
        -ss "$i" -frames:v 1 -q:v 3 "$photos/photo$i.jpg"
done
for i in 2 4; do
    ffmpeg -loglevel error -f lavfi -i "mandelbrot=size=4000x3000:rate=1:start_scale=$((i))" \
        -vf "noise=alls=6:allf=t" -frames:v 1 -q:v 3 "$photos/photo$i.jpg"
done

export QT_QPA_PLATFORM=offscreen SVT_LOG=1
options=(-p "$profile" --seed 7 --display 3 --transition-seconds 2 --transition random
    --motion-mode pan/zoom)
"$make" -q "${options[@]}" --frames "$work/frames" "$photos" >/dev/null
frames=$(ls "$work/frames" | wc -l)
ffmpeg -loglevel error -framerate 30000/1001 -i "$work/frames/frame_%06d.png" \
    -vf "scale=out_color_matrix=bt709:out_range=tv,format=yuv420p" -f rawvideo "$work/ref.yuv"

raw=(-f rawvideo -pix_fmt yuv420p -s "$frame_size" -framerate 30000/1001 -i "$work/ref.yuv")
tags=(-colorspace bt709 -color_primaries bt709 -color_trc bt709 -color_range tv)
now() { date +%s.%N; }
since() { awk -v a="$1" -v b="$(now)" 'BEGIN { printf "%.2f", b - a }'; }
faster() { awk -v a="$1" -v b="$2" 'BEGIN { print (a == "" || b < a) ? b : a }'; }
ssim_of() {
    ffmpeg -nostdin -i "$1" "${raw[@]}" -lavfi "[0:v]format=yuv420p[a];[a][1:v]ssim" -f null - 2>&1 |
        sed -n 's/.*All:\([0-9.]*\).*/\1/p' | tail -n 1
}
video_bytes() {
    ffmpeg -loglevel error -nostdin -y -i "$1" -map 0:v -c copy "$work/video_only.mp4"
    stat -c %s "$work/video_only.mp4"
}

echo "machine: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg); $frames frames of" \
    "$frame_size, $profile; fastest of $rounds rounds"
printf '%-32s %8s %10s %8s %8s\n' "encoder" "seconds" "bytes" "SSIM" "x recipe"
recipe_seconds=""
recipe_bytes=""
# codec|preset|quality|extra ffmpeg options
candidates=("libx264|medium|20|")
if [ -n "${CANDIDATES:-}" ]; then
    # shellcheck disable=SC2206
    candidates+=($CANDIDATES)
elif [ "$which" = all ]; then
    candidates+=(
        "libx264|veryfast|19|" "libx264|veryfast|21|"
        "libx264|faster|19|" "libx264|faster|21|"
        "libx264|fast|21|" "libx264|medium|22|"
        "libx265|fast|24|-x265-params log-level=error" "libsvtav1|10|35|"
    )
fi
for candidate in "${candidates[@]}"; do
    IFS='|' read -r codec preset quality extra <<<"$candidate"
    out="$work/candidate.mp4"
    [ "$codec" = libsvtav1 ] && out="$work/candidate.webm"
    seconds=""
    for round in $(seq 1 "$rounds"); do
        start=$(now)
        # shellcheck disable=SC2086
        ffmpeg -loglevel error -nostdin -y "${raw[@]}" -c:v "$codec" -preset "$preset" \
            -crf "$quality" $extra "${tags[@]}" -an "$out"
        seconds=$(faster "$seconds" "$(since "$start")")
    done
    bytes=$(stat -c %s "$out")
    ssim=$(ssim_of "$out")
    if [ -z "$recipe_seconds" ]; then
        recipe_seconds=$seconds
        recipe_bytes=$bytes
    fi
    printf '%-32s %8s %10s %8s %8s\n' "$codec $preset q$quality" "$seconds" "$bytes" "$ssim" \
        "$(awk -v a="$seconds" -v b="$recipe_seconds" 'BEGIN { printf "%.2f", a / b }')"
done

run_seconds=""
for round in $(seq 1 "$rounds"); do
    rm -f "$work/run"/*
    start=$(now)
    "$make" -q "${options[@]}" -o "$work/run" "$photos" >/dev/null
    run_seconds=$(faster "$run_seconds" "$(since "$start")")
done
video="$(ls "$work/run"/* | head -n 1)"
bytes=$(video_bytes "$video")
ssim=$(ssim_of "$video")
printf '%-32s %8s %10s %8s %8s\n' "pictavo-make whole run" "$run_seconds" "$bytes" "$ssim" \
    "$(awk -v a="$run_seconds" -v b="$recipe_seconds" 'BEGIN { printf "%.2f", a / b }')"
awk -v b="$bytes" -v r="$recipe_bytes" 'BEGIN { printf "pictavo video bytes / recipe: %.2f\n", b / r }'
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
