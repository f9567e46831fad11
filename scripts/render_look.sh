#!/usr/bin/env bash
# Renders the eight fixed moments of docs/look.md at 540x960 with the game
# itself (headless, drawn offscreen) into a folder, default docs/look.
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
ls "$out"/*.png
