#!/bin/sh
# Renders the program icon's pictures from velstro.svg (ImageMagick).
# The PNGs are kept in the tree so that a build needs no renderer.
set -e
cd "$(dirname "$0")"
for size in 16 32 48; do
    convert -background none -density 384 velstro.svg -resize "${size}x${size}" -strip \
        "PNG32:velstro-${size}.png"
done
