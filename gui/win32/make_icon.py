#!/usr/bin/env python3
"""Writes the program's .ico: each picture of res/icon at 4-bit (16 colours),
8-bit (256 colours) and 24-bit colour, nine images for 16, 32 and 48 pixels.

ImageMagick makes the colour-reduced bitmaps; this script puts them into the
icon with the transparency mask that every icon image carries. (ImageMagick
writes its own .ico, but with 32-bit images where 24-bit ones are wanted.)

    make_icon.py CONVERT OUTPUT.ico SIZE=PNG...
"""
import struct
import subprocess
import sys

DEPTHS = [  # bits per pixel, ImageMagick options
    (4, ["-colors", "16", "-type", "Palette"]),
    (8, ["-colors", "256", "-type", "Palette"]),
    (24, ["-type", "TrueColor"]),
]


def run(convert, args):
    return subprocess.run([convert] + args, check=True, stdout=subprocess.PIPE).stdout


def icon_image(convert, png, size, bits, options):
    # Transparent pixels become black, so that the mask lets the screen
    # show through unchanged.
    bmp = run(convert, [png, "-background", "black", "-alpha", "remove", "-alpha", "off"]
              + options + ["BMP3:-"])
    offset = struct.unpack_from("<I", bmp, 10)[0]
    header = bytearray(bmp[14:54])
    width, height, _, bit_count = struct.unpack_from("<iiHH", header, 4)
    if (width, height, bit_count) != (size, size, bits):
        sys.exit(f"{png}: got {width}x{height} at {bit_count} bits, wanted {size} at {bits}")
    colours = bmp[54:offset]
    pixels = bmp[offset:offset + ((size * bits + 31) // 32) * 4 * size]

    alpha = run(convert, [png, "-alpha", "extract", "-depth", "8", "GRAY:-"])
    mask_stride = ((size + 31) // 32) * 4
    mask = bytearray(mask_stride * size)
    for y in range(size):
        row = (size - 1 - y) * mask_stride  # bottom-up, as the bitmap
        for x in range(size):
            if alpha[y * size + x] < 128:
                mask[row + x // 8] |= 0x80 >> (x % 8)

    struct.pack_into("<i", header, 8, size * 2)  # colour bitmap and mask
    struct.pack_into("<I", header, 20, len(pixels) + len(mask))
    return bytes(header) + colours + pixels + bytes(mask)


def main():
    convert, output, pictures = sys.argv[1], sys.argv[2], sys.argv[3:]
    entries = []
    for bits, options in DEPTHS:
        for picture in pictures:
            size, png = picture.split("=", 1)
            size = int(size)
            data = icon_image(convert, png, size, bits, options)
            entries.append((size, bits, data))
    offset = 6 + 16 * len(entries)
    directory = struct.pack("<HHH", 0, 1, len(entries))
    for size, bits, data in entries:
        colour_count = 16 if bits == 4 else 0
        directory += struct.pack("<BBBBHHII", size, size, colour_count, 0, 1, bits, len(data),
                                 offset)
        offset += len(data)
    with open(output, "wb") as out:
        out.write(directory)
        for _, _, data in entries:
            out.write(data)


if __name__ == "__main__":
    main()
