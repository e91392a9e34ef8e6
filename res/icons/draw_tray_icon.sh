#!/bin/bash
# Draws the tray icon (a landscape picture: sky, sun, hills) at each size.
# Shapes are given on a 64-unit grid and scaled, with a heavier outline at
# the small sizes so the picture still reads at 16 pixels.
set -euo pipefail
cd "$(dirname "$0")"
for size in 16 22 24 32 48 64; do
  scale=$(echo "$size / 64" | bc -l)
  s() { printf '%.2f' "$(echo "$1 * $scale" | bc -l)"; }
  stroke=$(echo "if ($size <= 24) 1 else $size / 24" | bc)
  convert -size ${size}x${size} xc:none \
    -fill '#2a6fd6' -stroke '#123a78' -strokewidth "$stroke" \
    -draw "roundrectangle $(s 3),$(s 7) $(s 60),$(s 57) $(s 6),$(s 6)" \
    -stroke none -fill '#ffd23f' -draw "circle $(s 44),$(s 22) $(s 52),$(s 22)" \
    -fill '#3fae4a' -draw "polygon $(s 5),$(s 55) $(s 24),$(s 28) $(s 40),$(s 55)" \
    -fill '#2b8a3e' -draw "polygon $(s 26),$(s 55) $(s 44),$(s 36) $(s 58),$(s 55)" \
    "tray_icon_${size}.png"
done
