#!/usr/bin/env bash
# Colours of Pictavo's videos as a web browser shows them: headless Chromium plays each video,
# draws one frame into a canvas and reads back the middle of six colour patches of a test
# picture; every patch must come back within a few levels of the colour in the picture.
# This is what the colour matrix and the colour tags of a video decide: a video converted with
# one matrix and tagged (or taken) as the other shows reds and greens 10 to 20 levels off.
#
#   bench/browser_colours.sh [BUILD_DIR] [PROFILE_NUMBER...]
#       defaults: build/release (build pictavo-make first); profiles 10 (HD 720p H.264),
#       11 (Full HD H.264), 14 (Full HD AV1), 15 (portrait H.264), 16 (square H.264) and the
#       small H.264 profile 7 (960x540 and below, BT.601).
#
# Skips (exit 0 with a note) where Chromium is not installed (Debian: apt install chromium).
# Exit 1 when a red or green level is further off than TOLERANCE (default 6), a blue level
# further than BLUE_TOLERANCE (default 10), or a video does not play. Blue has its own bound:
# Chromium 156 shows the blue of BT.709 video up to 9 levels off (200 as 191, 50 as 58) where
# ffmpeg decodes the same file to within 2 levels, so that part of the difference is the
# browser's own. The last column is ffmpeg's decode of the same frame, for comparison.
# Chromium decodes H.265 only with hardware help, so the H.265 profiles are left out unless
# named.
set -euo pipefail
cd "$(dirname "$0")/.."

build="${1:-build/release}"
shift || true
profiles=("$@")
[ ${#profiles[@]} -gt 0 ] || profiles=(10 11 14 15 16 7)
tolerance="${TOLERANCE:-6}"
blue_tolerance="${BLUE_TOLERANCE:-10}"
make="$build/app/pictavo-make"
[ -x "$make" ] || { echo "browser_colours: $make not built" >&2; exit 1; }
browser="$(command -v chromium || command -v chromium-browser || command -v google-chrome || true)"
if [ -z "$browser" ]; then
    echo "browser_colours: skipped, Chromium is not installed"
    exit 0
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/Colours" "$work/out"

# The test picture: six flat patches in three columns and two rows, 1920x1080, as a PPM file.
# The expected colours are listed in the same order as the patches (left to right, top row
# first).
colours="200,40,40 40,160,60 40,60,200 128,128,128 220,170,140 230,200,50"
python3 - "$work/Colours" "$colours" <<'PY'
import sys
folder, colours = sys.argv[1], [tuple(map(int, c.split(","))) for c in sys.argv[2].split()]
w, h = 1920, 1080
rows = []
for y in range(h):
    row = bytearray()
    for x in range(w):
        row += bytes(colours[(y * 2 // h) * 3 + x * 3 // w])
    rows.append(bytes(row))
data = b"".join(rows)
for name in ("a.ppm", "b.ppm"):
    with open(f"{folder}/{name}", "wb") as f:
        f.write(b"P6\n%d %d\n255\n" % (w, h) + data)
PY

cat > "$work/page.html" <<'HTML'
<!DOCTYPE html>
<html><body>
<video id="v" muted preload="auto"></video>
<canvas id="c"></canvas>
<script>
const v = document.getElementById("v");
const say = (text) => {
    const p = document.createElement("pre");
    p.id = "result";
    p.textContent = text;
    document.body.appendChild(p);
};
// The media fragment starts the video at 3 s (a seek from script does not finish while the
// headless browser runs on virtual time). The first draws after loading may still be empty:
// draw again until the picture is there.
const grab = (tries) => {
    const c = document.getElementById("c");
    c.width = v.videoWidth;
    c.height = v.videoHeight;
    const g = c.getContext("2d");
    g.drawImage(v, 0, 0);
    const out = [];
    let empty = true;
    for (let row = 0; row < 2; ++row) {
        for (let col = 0; col < 3; ++col) {
            const x = Math.floor((col * 2 + 1) * c.width / 6);
            const y = Math.floor((row * 2 + 1) * c.height / 4);
            const d = g.getImageData(x, y, 1, 1).data;
            empty = empty && d[0] + d[1] + d[2] === 0;
            out.push(d[0] + "," + d[1] + "," + d[2]);
        }
    }
    if (empty && tries > 0)
        setTimeout(() => grab(tries - 1), 200);
    else
        say("OK " + out.join(" "));
};
v.addEventListener("loadeddata", () => grab(25));
v.addEventListener("error", () => say("ERROR " + (v.error ? v.error.code : "?")));
v.src = location.hash.substring(1) + "#t=3";
</script>
</body></html>
HTML

export QT_QPA_PLATFORM=offscreen
status=0
printf '%-7s %-9s %-9s %-46s %s\n' profile size "worst r,g,b" "browser" "ffmpeg"
for profile in "${profiles[@]}"; do
    rm -f "$work/out"/*
    # Two identical photos, no motion: from the third second on the frame is the picture.
    "$make" -q -p "$profile" -o "$work/out" --motion-mode none --display 3 \
        --transition-seconds 1 "$work/Colours" >/dev/null
    video="$(ls "$work/out"/* | head -n 1)"
    size="$(ffprobe -v error -select_streams v:0 -show_entries stream=width,height \
        -of csv=s=x:p=0 "$video" 2>/dev/null || echo '?')"
    result="$("$browser" --headless --no-sandbox --disable-gpu --allow-file-access-from-files \
        --autoplay-policy=no-user-gesture-required --virtual-time-budget=20000 \
        --dump-dom "file://$work/page.html#file://$video" 2>/dev/null |
        sed -n 's/.*<pre id="result">\([^<]*\)<\/pre>.*/\1/p')"
    case "$result" in
    OK*) ;;
    *)
        printf '%-4s %-10s %s\n' "$profile" "$size" "does not play: ${result:-no answer}"
        status=1
        continue
        ;;
    esac
    seen="${result#OK }"
    width="${size%x*}"
    height="${size#*x}"
    decoded="$(ffmpeg -v error -ss 3 -i "$video" -frames:v 1 \
        -vf "scale=in_range=tv,format=rgb24" -f rawvideo - | od -An -v -tu1 -w3 |
        awk -v w="$width" -v h="$height" '
            { pixel[NR - 1] = $1 "," $2 "," $3 }
            END {
                for (row = 0; row < 2; ++row)
                    for (col = 0; col < 3; ++col) {
                        x = int((col * 2 + 1) * w / 6); y = int((row * 2 + 1) * h / 4)
                        printf "%s%s", (row + col ? " " : ""), pixel[y * w + x]
                    }
            }')"
    worst="$(awk -v want="$colours" -v seen="$seen" 'BEGIN {
        n = split(want, w, " "); split(seen, s, " ")
        for (i = 1; i <= n; ++i) {
            split(w[i], a, ","); split(s[i], b, ",")
            for (k = 1; k <= 3; ++k) { d = a[k] - b[k]; if (d < 0) d = -d; if (d > m[k]) m[k] = d }
        }
        print m[1] + 0 "," m[2] + 0 "," m[3] + 0 }')"
    printf '%-7s %-9s %-9s %-46s %s\n' "$profile" "$size" "$worst" "$seen" "$decoded"
    IFS=, read -r worst_red worst_green worst_blue <<<"$worst"
    if [ "$worst_red" -gt "$tolerance" ] || [ "$worst_green" -gt "$tolerance" ] ||
        [ "$worst_blue" -gt "$blue_tolerance" ]; then
        status=1
    fi
done
echo "expected: $colours (tolerance $tolerance levels, blue $blue_tolerance)"
exit $status
