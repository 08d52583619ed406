#!/bin/sh
# Makes data/pictures/: each fighter's promo picture (promo_<name>.png,
# 256x256, the whole figure) and icon (icon_<name>.png, 96x96, head and
# shoulders), and the five badges (badge_0.png .. badge_4.png).
#
# The game draws them itself: `vornakeltrix --render-pictures DIR` poses each
# fighter from its template in a small studio and renders it with the game's
# own renderer (offscreen: no display is needed), so the pictures show the
# fighters exactly as the game draws them. Run this again whenever the
# fighters' looks or the renderer change (new meshes, materials, lighting)
# and commit the new pictures. The badges are drawn by code
# (src/flow/badge_art.cpp). Repeatable: the same tree gives the same files.
#
# usage: scripts/gen_pictures.sh [build folder]   (default: build)
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$here/build"}
game="$build/vornakeltrix"
[ -x "$game" ] || { echo "gen_pictures.sh: build the game first ($game is missing)" >&2; exit 1; }
out="$here/data/pictures"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT INT TERM
# A data folder of its own: the run touches nobody's settings. No display
# and no sound: the offscreen driver draws the same pictures everywhere.
env -u DISPLAY -u WAYLAND_DISPLAY SDL_AUDIODRIVER=dummy VORNAKELTRIX_CONTENT_DIR="$here/data" \
    "$game" --render-pictures "$scratch/pictures" --data-dir "$scratch/user" --seed 1
mkdir -p "$out"
rm -f "$out"/promo_*.png "$out"/icon_*.png "$out"/badge_*.png
cp "$scratch"/pictures/*.png "$out"/
echo "data/pictures: $(ls "$out" | wc -l) files, $(du -sk "$out" | cut -f1) KiB"
