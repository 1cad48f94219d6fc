"""Writers for Windows BMP files (BITMAPINFOHEADER, bottom-up rows) and for
16-colour ICO files, plus the palette reduction the 8-bit pictures need."""
import struct

import numpy as np
from PIL import Image


def _row_bytes(width, bits):
    return ((width * bits + 31) // 32) * 4


def _pack_rows(idx, bits):
    """Index array (h, w) -> list of padded rows, top row first."""
    h, w = idx.shape
    stride = _row_bytes(w, bits)
    rows = []
    for y in range(h):
        r = idx[y].astype(np.uint8)
        if bits == 8:
            b = r.tobytes()
        elif bits == 4:
            rr = np.zeros(((w + 1) // 2) * 2, dtype=np.uint8)
            rr[:w] = r
            b = ((rr[0::2] << 4) | rr[1::2]).astype(np.uint8).tobytes()
        elif bits == 1:
            b = np.packbits(r.astype(bool)).tobytes()
        else:
            raise ValueError(bits)
        rows.append(b + b'\0' * (stride - len(b)))
    return rows


def _info_header(w, h, bits, image_size, colours, dpm=2835):
    return struct.pack('<IiiHHIIiiII', 40, w, h, 1, bits, 0, image_size, dpm, dpm,
                       colours, 0)


def _palette_bytes(palette):
    return b''.join(struct.pack('<BBBB', int(b), int(g), int(r), 0) for r, g, b in palette)


def bmp_bytes(pixels, bits, palette=None):
    """pixels: (h, w) indices for 1, 4 and 8 bits, (h, w, 3) RGB for 24."""
    if bits == 24:
        h, w, _ = pixels.shape
        stride = _row_bytes(w, 24)
        rows = []
        for y in range(h):
            b = pixels[y][:, ::-1].astype(np.uint8).tobytes()  # RGB -> BGR
            rows.append(b + b'\0' * (stride - len(b)))
        pal = b''
        ncol = 0
    else:
        h, w = pixels.shape
        assert palette is not None and len(palette) <= (1 << bits)
        assert int(pixels.max()) < len(palette)
        rows = _pack_rows(pixels, bits)
        pal = _palette_bytes(palette)
        ncol = len(palette)
    data = b''.join(reversed(rows))
    offset = 14 + 40 + len(pal)
    head = struct.pack('<2sIHHI', b'BM', offset + len(data), 0, 0, offset)
    return head + _info_header(w, h, bits, len(data), ncol) + pal + data


def write_bmp(path, pixels, bits, palette=None):
    with open(path, 'wb') as f:
        f.write(bmp_bytes(pixels, bits, palette))


def write_mask(path, part, part_white=False):
    """1-bit picture of a boolean array. Part masks hold the part in black
    (palette 0 white, 1 black); silhouettes hold it in white."""
    pal = [(0, 0, 0), (255, 255, 255)] if part_white else [(255, 255, 255), (0, 0, 0)]
    write_bmp(path, part.astype(np.uint8), 1, pal)


def quantise(rgb, colours=256, keep=(), keep_mask=None, dither=True):
    """Reduce an RGB array to a palette of at most `colours` entries. Colours in
    `keep` get entries of their own and every pixel of exactly that colour
    (inside keep_mask when given) maps to it, so that they stay exact."""
    rgb = np.asarray(rgb, dtype=np.uint8)
    h, w, _ = rgb.shape
    n = colours - len(keep)
    img = Image.fromarray(rgb, 'RGB')
    q = img.quantize(colors=n, method=Image.Quantize.MEDIANCUT,
                     dither=Image.Dither.FLOYDSTEINBERG if dither else Image.Dither.NONE)
    pal = np.array(q.getpalette()[:3 * n], dtype=np.int32).reshape(-1, 3)
    idx = np.array(q, dtype=np.uint8)
    used = len(pal)
    palette = [tuple(int(v) for v in c) for c in pal]
    for i, c in enumerate(keep):
        palette.append(tuple(c))
        exact = np.all(rgb == np.array(c, dtype=np.uint8), axis=2)
        if keep_mask is not None:
            exact &= keep_mask
        idx[exact] = used + i
    return idx, palette


def write_8bit(path, rgb, keep=(), keep_mask=None, dither=True):
    idx, pal = quantise(rgb, 256, keep, keep_mask, dither)
    write_bmp(path, idx, 8, pal)
    return idx, pal


def ico_bytes(rgba, sized=None):
    """32 x 32 icon, 16 colours, with its AND mask, from an RGBA array; then,
    when given, the 32-bit images of `sized` (size -> RGBA), smallest first:
    a BMP with alpha and AND mask up to 48, PNG at 256 (as Vista and later
    read it; XP never picks an image that large)."""
    images = [_ico16_image(rgba)]
    for n in sorted(sized or {}):
        images.append(_ico32_image(sized[n]))
    head = struct.pack('<HHH', 0, 1, len(images))
    at = 6 + 16 * len(images)
    entries, blobs = b'', b''
    for (w, h, colours, bits, blob) in images:
        entries += struct.pack('<BBBBHHII', w % 256, h % 256, colours, 0, 1, bits, len(blob), at)
        at += len(blob)
        blobs += blob
    return head + entries + blobs


def _ico32_image(rgba):
    h, w, _ = rgba.shape
    if w >= 256:
        import io
        buf = io.BytesIO()
        Image.fromarray(rgba, 'RGBA').save(buf, 'PNG', optimize=True)
        return (w, h, 0, 32, buf.getvalue())
    bgra = rgba[:, :, [2, 1, 0, 3]].astype(np.uint8)
    xor = b''.join(bgra[y].tobytes() for y in range(h - 1, -1, -1))
    andm = b''.join(reversed(_pack_rows((rgba[:, :, 3] < 128).astype(np.uint8), 1)))
    # an icon's image gives no resolution
    bits = _info_header(w, 2 * h, 32, len(xor) + len(andm), 0, dpm=0) + xor + andm
    return (w, h, 0, 32, bits)


def _ico16_image(rgba):
    """The 32 x 32 16-colour image with its AND mask."""
    h, w, _ = rgba.shape
    assert (w, h) == (32, 32)
    opaque = rgba[:, :, 3] >= 128
    rgb = rgba[:, :, :3].copy()
    rgb[~opaque] = 0
    # palette: black for the transparent pixels, 15 colours for the rest;
    # an icon drawn in at most 15 colours keeps them exactly
    exact = sorted({tuple(int(v) for v in c) for c in rgb[opaque]})
    if len(exact) <= 15:
        lut = {c: i + 1 for i, c in enumerate(exact)}
        idx = np.zeros((h, w), dtype=np.uint8)
        for y, x in zip(*np.nonzero(opaque)):
            idx[y, x] = lut[tuple(int(v) for v in rgb[y, x])]
        palette = [(0, 0, 0)] + exact
    else:
        img = Image.fromarray(rgb, 'RGB')
        q = img.quantize(colors=15, method=Image.Quantize.MEDIANCUT, dither=Image.Dither.NONE)
        pal = np.array(q.getpalette()[:45], dtype=np.int32).reshape(-1, 3)
        idx = np.array(q, dtype=np.uint8) + 1
        idx[~opaque] = 0
        palette = [(0, 0, 0)] + [tuple(int(v) for v in c) for c in pal]
    palette += [(0, 0, 0)] * (16 - len(palette))
    xor = b''.join(reversed(_pack_rows(idx, 4)))
    andm = b''.join(reversed(_pack_rows((~opaque).astype(np.uint8), 1)))
    bits = (_info_header(32, 64, 4, len(xor) + len(andm), 16, dpm=0) + _palette_bytes(palette) +
            xor + andm)
    return (32, 32, 16, 4, bits)


def write_ico(path, rgba, sized=None):
    with open(path, 'wb') as f:
        f.write(ico_bytes(rgba, sized))
