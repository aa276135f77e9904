#!/usr/bin/env python3
"""Writes the module's binary resources: the tool-box bitmap, the about
icon and the version block. Run once after changing them; the outputs are
kept in the repository."""
import struct


def bmp24(width, height, pixel):
    row = (width * 3 + 3) & ~3
    data = bytearray()
    for y in range(height - 1, -1, -1):
        line = bytearray()
        for x in range(width):
            r, g, b = pixel(x, y)
            line += bytes((b, g, r))
        data += line + b"\0" * (row - len(line))
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    return info, bytes(data)


def reel(x, y, size):
    c = (size - 1) / 2
    d = ((x - c) ** 2 + (y - c) ** 2) ** 0.5
    if d > c:
        return None
    if d < size / 10 or any(((x - c - dx) ** 2 + (y - c - dy) ** 2) ** 0.5 < size / 8
                            for dx, dy in ((0, -size / 4), (size / 4, 0), (0, size / 4), (-size / 4, 0))):
        return (30, 30, 30)
    return (28, 118, 218)


def write_bitmap():
    info, data = bmp24(16, 15, lambda x, y: reel(x, y, 15) or (192, 192, 192))
    header = struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(data), 0, 0, 14 + len(info))
    open("toolbox.bmp", "wb").write(header + info + data)
    # A bitmap resource is the file without its file header.
    open("toolbox.dib", "wb").write(info + data)


def write_icon():
    size = 32
    rows = []
    mask_row = (size + 31) // 32 * 4
    xor = bytearray()
    mask = bytearray()
    for y in range(size - 1, -1, -1):
        bits = 0
        line = bytearray()
        for x in range(size):
            p = reel(x, y, size)
            if p is None:
                line += b"\0\0\0\0"
                bits |= 1 << (31 - x)
            else:
                line += bytes((p[2], p[1], p[0], 255))
        xor += line
        mask += struct.pack(">I", bits)[:mask_row]
    info = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(xor) + len(mask), 0, 0, 0, 0)
    image = info + bytes(xor) + bytes(mask)
    directory = struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(image), 22)
    open("reelbox.ico", "wb").write(directory + image)


def block(key, value=b"", value_len=None, kind=1, children=b""):
    name = (key + "\0").encode("utf-16-le")
    head = 6 + len(name)
    pad = (4 - head % 4) % 4
    body = name + b"\0" * pad + value
    if value and (len(body) + 6) % 4:
        body += b"\0" * ((4 - (len(body) + 6) % 4) % 4)
    total = 6 + len(body) + len(children)
    vlen = value_len if value_len is not None else len(value)
    return struct.pack("<HHH", total, vlen, kind) + body + children


def text(key, value):
    data = (value + "\0").encode("utf-16-le")
    return block(key, data, len(value) + 1, 1)


def write_version():
    fixed = struct.pack("<13I", 0xFEEF04BD, 0x00010000, 0x00010000, 0x0000049F, 0x00010000,
                        0x0000049F, 0x3F, 0, 0x4, 0x2, 0, 0, 0)
    strings = b"".join([
        text("CompanyName", "Zorbiant"),
        text("FileDescription", "Reelbox ActiveX Control Module"),
        text("FileVersion", "1, 0, 0, 1191"),
        text("InternalName", "Reelbox"),
        text("LegalCopyright", "Copyright (C) Zorbiant"),
        text("OriginalFilename", "Reelbox.OCX"),
        text("ProductName", "Reelbox ActiveX Control Module"),
        text("ProductVersion", "1, 0, 0, 1191"),
    ])
    table = block("080404b0", children=strings)
    string_info = block("StringFileInfo", children=table)
    var = block("Translation", struct.pack("<HH", 0x0804, 1200), 4, 0)
    var_info = block("VarFileInfo", children=var)
    root = block("VS_VERSION_INFO", fixed, len(fixed), 0, string_info + var_info)
    open("version.bin", "wb").write(root)


write_bitmap()
write_icon()
write_version()
