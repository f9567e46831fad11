#!/usr/bin/env bash
# Renders the pictures of docs/look.md with the game itself (headless, drawn
# offscreen) into a folder, default docs/look: the eight fixed moments at
# 540x960, the title at four screen shapes and the best distance.
#   scripts/render_look.sh [OUT_DIR] [BUILD_DIR]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="${1:-$root/docs/look}"
build="${2:-$root/build/dev}"
exe="$build/src/app/springfling"
[[ -x "$exe" ]] || { echo "render_look: no game at $exe (build first)" >&2; exit 2; }
mkdir -p "$out"
out="$(cd "$out" && pwd)"
data="$(mktemp -d)"
script="$(mktemp)"
trap 'rm -rf "$data" "$script"' EXIT
export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}" SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
"$exe" store --data-dir "$data" set SpringPenLevel 30 >/dev/null
"$exe" store --data-dir "$data" set ElasticForceLevel 30 >/dev/null
sed "s#OUT/#$out/#" "$root/scripts/look_shots.txt" > "$script"
"$exe" --headless --render --screen 540x960 --seed 2 --now "2024-03-03 14:05:09" --log none \
  --data-dir "$data" --scene "$root/assets/scenes/main.json" --script "$script" --seconds 48

# The title (the shop at load) at four screen shapes.
for size in 360x640 540x960 1280x720 1080x2340; do
  printf '0.8 capture %s\n0.9 quit\n' "$out/title_$size.png" > "$script"
  rm -rf "$data/title" && mkdir "$data/title"
  "$exe" --headless --render --screen "$size" --seed 2 --now "2024-03-03 14:05:09" --log none \
    --data-dir "$data/title" --scene "$root/assets/scenes/main.json" --script "$script" --seconds 2
done

# The best distance: the same run as the moments, with a best equal to the
# distance counted at the marker's moment (a first pass without pictures
# reads it off the distance bar), so that the pair meets the marker then; the
# run goes on past it and the result panel says NEW BEST.
at=33.5
levels() {
  mkdir -p "$1"
  "$exe" store --data-dir "$1" set SpringPenLevel 30 >/dev/null
  "$exe" store --data-dir "$1" set ElasticForceLevel 30 >/dev/null
}
levels "$data/pass1"
awk -v at="$at" '$1 + 0 < at + 0 && $2 != "capture" && $2 != "quit"' "$root/scripts/look_shots.txt" > "$script"
printf '%s dump ProgressText\n%s quit\n' "$at" "$at" >> "$script"
best="$("$exe" --headless --seed 2 --now "2024-03-03 14:05:09" --log jsonl --data-dir "$data/pass1" \
  --scene "$root/assets/scenes/main.json" --script "$script" --seconds 48 |
  python3 -c 'import json, sys
for line in sys.stdin:
    j = json.loads(line)
    if "dump" in j:
        print(round(float(j["dump"]["objects"][0]["text"].rstrip("m")) * 10))')"
levels "$data/pass2"
"$exe" store --data-dir "$data/pass2" set BestDistance "$best" >/dev/null
awk '$2 != "capture" && $2 != "quit"' "$root/scripts/look_shots.txt" > "$script"
printf '%s capture %s\n44.0 capture %s\n44.1 quit\n' "$at" "$out/best_marker.png" "$out/best_result.png" >> "$script"
"$exe" --headless --render --screen 540x960 --seed 2 --now "2024-03-03 14:05:09" --log none \
  --data-dir "$data/pass2" --scene "$root/assets/scenes/main.json" --script "$script" --seconds 48
echo "render_look: the best distance of the last pictures: $best tenths of a metre"
ls "$out"/*.png
