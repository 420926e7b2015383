#!/usr/bin/python3
"""Writes the BMP fixtures of the image decoder tests and their PNG twins.

Each fixture is one numpy array of straight RGBA pixels. The BMP file is
packed here from the array (8-bit palette, 24-bit, 32-bit with and without
alpha, 32-bit bit fields; bottom-up and top-down rows); the PNG twin is
written by Pillow from the same array. Where Pillow reads the BMP variant,
the script also checks that Pillow reads the packed file back as the array
(the 24-bit and palette files; Pillow reads neither alpha nor these bit
fields).

Run from this folder: /usr/bin/python3 make_bmp_fixtures.py (needs python3-numpy and
python3-pil). The tests only read the files it writes.
"""
import struct

import numpy as np
from PIL import Image

W, H = 7, 5  # odd width: every row format needs padding


def rgba_gradient(seed):
    rng = np.random.default_rng(seed)
    img = rng.integers(0, 256, size=(H, W, 4), dtype=np.uint8)
    img[..., 3] = 255
    return img


def file_header(pixel_offset, total):
    return b"BM" + struct.pack("<IHHI", total, 0, 0, pixel_offset)


def info_header(size, width, height, bits, compression, image_size, colours=0, masks=None):
    head = struct.pack("<IiiHHIIiiII", size, width, height, 1, bits, compression, image_size, 2835, 2835,
                       colours, 0)
    if size >= 52:
        r, g, b, a = masks
        head += struct.pack("<III", r, g, b)
        if size >= 56:
            head += struct.pack("<I", a)
        head += b"\0" * (size - len(head))
    return head


def rows_of(pixel_rows, top_down):
    rows = pixel_rows if top_down else pixel_rows[::-1]
    out = b""
    for row in rows:
        out += row + b"\0" * ((-len(row)) % 4)
    return out


def write_bmp(name, header_size, bits, compression, rows_bytes, top_down, palette=b"", masks=None,
              trailing_masks=b"", colours=0):
    pixels = rows_of(rows_bytes, top_down)
    offset = 14 + header_size + len(trailing_masks) + len(palette)
    info = info_header(header_size, W, -H if top_down else H, bits, compression, len(pixels), colours, masks)
    data = file_header(offset, offset + len(pixels)) + info + trailing_masks + palette + pixels
    with open(name, "wb") as f:
        f.write(data)


def write_png(name, img):
    Image.fromarray(img, "RGBA").save(name)


def check_pillow(name, img, alpha):
    back = np.array(Image.open(name).convert("RGBA"))
    expected = img.copy()
    if not alpha:
        expected[..., 3] = 255
    assert np.array_equal(back, expected), name


def rgb24(img, top_down, name):
    rows = [bytes(img[y, :, [2, 1, 0]].T.reshape(-1)) for y in range(H)]
    write_bmp(name + ".bmp", 40, 24, 0, rows, top_down)
    write_png(name + ".png", img)
    check_pillow(name + ".bmp", img, False)


def pal8(img_index, palette_rgb, top_down, name, colours):
    img = np.zeros((H, W, 4), dtype=np.uint8)
    img[..., :3] = palette_rgb[img_index]
    img[..., 3] = 255
    used = colours if colours else 256
    table = b"".join(bytes([c[2], c[1], c[0], 0]) for c in palette_rgb[:used])
    rows = [bytes(img_index[y].astype(np.uint8)) for y in range(H)]
    write_bmp(name + ".bmp", 40, 8, 0, rows, top_down, palette=table, colours=colours)
    write_png(name + ".png", img)
    check_pillow(name + ".bmp", img, False)


def argb32(img, top_down, name, with_alpha=True):
    data = img.copy()
    if not with_alpha:
        data[..., 3] = 0  # fourth byte all zero: an opaque image
    rows = [bytes(data[y, :, [2, 1, 0, 3]].T.reshape(-1)) for y in range(H)]
    write_bmp(name + ".bmp", 40, 32, 0, rows, top_down)
    twin = img.copy()
    if not with_alpha:
        twin[..., 3] = 255
    write_png(name + ".png", twin)


def pack_fields(img, masks, widths):
    """Each channel's 8-bit value spread to its field width and shifted in."""
    words = np.zeros((H, W), dtype=np.uint64)
    for channel, (mask, width) in enumerate(zip(masks, widths)):
        if mask == 0:
            continue
        shift = (mask & -mask).bit_length() - 1
        v = img[..., channel].astype(np.uint64)
        if width >= 8:
            wide = (v << np.uint64(width - 8)) | (v >> np.uint64(16 - width)) if width > 8 else v
        else:
            raise ValueError("fixtures use fields of 8 bits or more")
        words |= (wide & np.uint64((1 << width) - 1)) << np.uint64(shift)
    return [b"".join(struct.pack("<I", int(w)) for w in words[y]) for y in range(H)]


def bitfields_v5(img, top_down, name):
    # Channels in unusual places: blue high, alpha low.
    masks = (0x0000FF00, 0x00FF0000, 0xFF000000, 0x000000FF)  # r, g, b, a
    rows = pack_fields(img, masks, (8, 8, 8, 8))
    write_bmp(name + ".bmp", 124, 32, 3, rows, top_down, masks=masks)
    write_png(name + ".png", img)


def bitfields_10bit(img, top_down, name):
    # 10 bits per colour after a 40-byte header; the decoder keeps the top 8.
    masks = (0x3FF00000, 0x000FFC00, 0x000003FF, 0)
    rows = pack_fields(img, masks, (10, 10, 10, 0))
    trailing = struct.pack("<III", *masks[:3])
    write_bmp(name + ".bmp", 40, 32, 3, rows, top_down, trailing_masks=trailing)
    write_png(name + ".png", img)


def main():
    opaque = rgba_gradient(1)
    rgb24(opaque, False, "rgb24_bottom_up")
    rgb24(rgba_gradient(2), True, "rgb24_top_down")

    rng = np.random.default_rng(3)
    palette = rng.integers(0, 256, size=(256, 3), dtype=np.uint8)
    pal8(rng.integers(0, 16, size=(H, W)), palette, False, "pal8_bottom_up", 16)
    pal8(rng.integers(0, 256, size=(H, W)), palette, True, "pal8_top_down", 0)

    translucent = rgba_gradient(4)
    translucent[..., 3] = rng.integers(0, 256, size=(H, W), dtype=np.uint8)
    translucent[0, 0, 3] = 0      # fully transparent
    translucent[0, 1, 3] = 255    # opaque
    argb32(translucent, False, "argb32_bottom_up")
    argb32(translucent, True, "argb32_top_down")
    argb32(rgba_gradient(5), False, "rgb32_alpha_zero", with_alpha=False)

    bitfields_v5(translucent, True, "bitfields32_v5_top_down")
    bitfields_10bit(rgba_gradient(6), False, "bitfields32_10bit_bottom_up")


if __name__ == "__main__":
    main()
