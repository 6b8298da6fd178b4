#!/usr/bin/env bash
# Picture quality against encoding time for the encoder settings of the HD profiles: Pictavo
# renders a real slideshow (the demo photos, random transitions, pan and zoom) at the profile's
# frame size; the ffmpeg command line (the same libx264, libx265 and SVT-AV1 the encoder plug-in
# uses) encodes those frames at the profile's bit rate with each candidate preset; the ssim
# filter compares every encoded frame with the rendered one.
#
#   bench/encoder_presets.sh [BUILD_DIR] [PHOTOS_DIR]
#       defaults: build/release (build pictavo-make and the resources first), the demo photos
#
# Prints one line per codec and preset: encoding seconds, frames per second, SSIM (all planes)
# the file size and ffmpeg's peak memory. Higher SSIM per second of encoding is better.
set -euo pipefail
cd "$(dirname "$0")/.."

build="${1:-build/release}"
make="$build/app/pictavo-make"
photos="${2:-$build/app/samples/photos}"
[ -x "$make" ] || { echo "encoder_presets: $make not built" >&2; exit 1; }
command -v ffmpeg >/dev/null || { echo "encoder_presets: ffmpeg not installed" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen

# Renders the slideshow of at most $3 photos at the profile's frame size into $work/$2.y4m.
render() {
    local profile="$1" name="$2" count="$3"
    mkdir -p "$work/$name-photos" "$work/$name-frames"
    find "$photos" -maxdepth 1 -type f | sort | head -n "$count" |
        while read -r photo; do cp "$photo" "$work/$name-photos/"; done
    "$make" -q -p "$profile" --seed 7 --display 2 --transition-seconds 1 --transition random \
        --motion-mode pan/zoom --frames "$work/$name-frames" "$work/$name-photos"
    ffmpeg -loglevel error -nostdin -y -framerate 30000/1001 -i "$work/$name-frames/frame_%06d.png" \
        -pix_fmt yuv420p "$work/$name.y4m"
    rm -rf "$work/$name-frames"
}

now() { date +%s.%N; }
since() { awk -v a="$1" -v b="$(now)" 'BEGIN { printf "%.2f", b - a }'; }

# encode NAME LABEL EXTENSION ffmpeg-encoder-options...
encode() {
    local name="$1" label="$2" ext="$3"
    shift 3
    local out="$work/$name-$label.$ext"
    local frames start seconds ssim size peak
    frames=$(ffprobe -v error -count_frames -select_streams v:0 \
        -show_entries stream=nb_read_frames -of default=nw=1:nk=1 "$work/$name.y4m")
    start=$(now)
    /usr/bin/time -f %M -o "$work/peak" \
        ffmpeg -loglevel error -nostdin -y -i "$work/$name.y4m" "$@" -an "$out"
    seconds=$(since "$start")
    peak=$(tail -n 1 "$work/peak")
    # Frames are paired by their number, whatever time base the container keeps.
    ssim=$(ffmpeg -nostdin -i "$out" -i "$work/$name.y4m" \
        -lavfi "[0:v]settb=AVTB,setpts=N[a];[1:v]settb=AVTB,setpts=N[b];[a][b]ssim" -f null - 2>&1 |
        sed -n 's/.*All:\([0-9.]*\).*/\1/p' | tail -n 1)
    size=$(stat -c %s "$out")
    awk -v n="$name" -v l="$label" -v s="$seconds" -v f="$frames" -v q="$ssim" -v b="$size" \
        -v m="$peak" 'BEGIN { printf "%-6s %-30s %7.2f s %6.1f fps  SSIM %.5f  %6.2f MB  peak %5.0f MB\n",
                 n, l, s, f / s, q, b / 1048576, m / 1024 }'
}

# CODECS: which of x264 x264mem x265 av1 uhd uhdmem to measure (default all but the *mem ones).
codecs=" ${CODECS:-x264 x265 av1 uhd} "
echo "machine: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg)"
[[ $codecs == *" x264"* || $codecs == *" x265 "* || $codecs == *" av1 "* ]] &&
    render "Full HD 1080p (H.264, AAC) MP4" 1080p 7
[[ $codecs == *" x264 "* ]] && for preset in veryfast faster medium slow; do
    encode 1080p "x264 $preset 8000k" mp4 -c:v libx264 -preset "$preset" -profile:v high \
        -b:v 8000k
done
# x264 medium with a shorter look-ahead and fewer frame threads: what each costs in quality
# against what it saves in memory.
[[ $codecs == *" x264mem "* ]] && for la in 40 20 10; do
    for threads in 0 2; do
        encode 1080p "x264 medium la$la threads $threads" mp4 -c:v libx264 -preset medium \
            -profile:v high -b:v 8000k -rc-lookahead "$la" -threads "$threads"
    done
done
[[ $codecs == *" x265 "* ]] && for preset in veryfast faster fast medium; do
    encode 1080p "x265 $preset 5000k" mp4 -c:v libx265 -preset "$preset" \
        -x265-params log-level=error -b:v 5000k
done
[[ $codecs == *" av1 "* ]] && for preset in 12 10 8 6; do
    SVT_LOG=1 encode 1080p "svt-av1 $preset 3500k" webm -c:v libsvtav1 -preset "$preset" \
        -b:v 3500k
done
[[ $codecs == *" uhd "* || $codecs == *" uhdmem "* ]] || exit 0
render "4K UHD (H.265/HEVC, AAC) MP4" 2160p 3
[[ $codecs == *" uhd "* ]] && for preset in ultrafast veryfast faster fast; do
    encode 2160p "x265 $preset 20000k" mp4 -c:v libx265 -preset "$preset" \
        -x265-params log-level=error -b:v 20000k
done
# x265 veryfast at 4K with fewer frames in flight: B-frames and look-ahead (the 4K profile
# encodes with bframes=0:rc-lookahead=2).
[[ $codecs == *" uhdmem "* ]] && for params in "" rc-lookahead=5:bframes=2 \
    rc-lookahead=3:bframes=1 rc-lookahead=5:bframes=0 rc-lookahead=2:bframes=0 \
    rc-lookahead=1:bframes=0; do
    encode 2160p "x265 veryfast ${params:-default}" mp4 -c:v libx265 -preset veryfast \
        -x265-params "log-level=error${params:+:$params}" -b:v 20000k
done
true
