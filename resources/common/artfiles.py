"""The file formats the resource drawing scripts write by hand: RIFF chunks, 8-bit
uncompressed AVI animations and two-size icon directories."""
import struct


def chunk(tag, data):
    return tag + struct.pack("<I", len(data)) + data + (b"\0" if len(data) & 1 else b"")


def riff_list(tag, kind, data):
    return chunk(tag, kind + data)


def write_avi(path, w, h, frames, fps, palette):
    """Frames are rows of palette indexes, top row first; the palette is padded to 256."""
    palette = list(palette) + [(0, 0, 0)] * (256 - len(palette))
    stride = (w + 3) & ~3
    size = stride * h
    avih = struct.pack("<IIIIIIIIII4I", 1000000 // fps, size * fps, 0, 0x10, len(frames), 0, 1, size, w, h, 0, 0, 0, 0)
    strh = struct.pack("<4s4sIHHIIIIIIIIhhhh", b"vids", b"\0\0\0\0", 0, 0, 0, 0, 1, fps, 0, len(frames), size,
                       0xFFFFFFFF, 0, 0, 0, w, h)
    strf = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 8, 0, size, 0, 0, 256, 0)
    strf += b"".join(bytes((b, g, r, 0)) for r, g, b in palette)
    hdrl = riff_list(b"LIST", b"hdrl", chunk(b"avih", avih) +
                     riff_list(b"LIST", b"strl", chunk(b"strh", strh) + chunk(b"strf", strf)))
    movi, index = b"", b""
    for pix in frames:
        bits = b"".join(bytes(pix[y * w:(y + 1) * w]) + b"\0" * (stride - w) for y in range(h - 1, -1, -1))
        index += struct.pack("<4sIII", b"00db", 0x10, 4 + len(movi), len(bits))
        movi += chunk(b"00db", bits)
    body = b"AVI " + hdrl + riff_list(b"LIST", b"movi", movi) + chunk(b"idx1", index)
    with open(path, "wb") as f:
        f.write(chunk(b"RIFF", body))


def write_ico(path, images):
    """images: (size, icon image bytes) pairs, written as one icon directory."""
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in images:
        out += struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    with open(path, "wb") as f:
        f.write(out + b"".join(data for _, data in images))
