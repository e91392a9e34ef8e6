#!/bin/bash
# Renders the theme icon's PNG sizes from brelo.svg into <size>/brelo.png.
# They are kept in the repository, so a build needs no SVG renderer; run this
# again after changing the SVG (needs librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")"
for size in 16 22 24 32 48 64 128 256; do
  mkdir -p "$size"
  rsvg-convert --width "$size" --height "$size" brelo.svg --output "$size/brelo.png"
done
