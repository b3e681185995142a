#!/usr/bin/env python3
"""Writes navimages.cpp: the navigation images of the HTML views as GIF files in byte arrays.

Run it from this folder after changing a picture: python3 navimages.py > navimages.cpp
Each picture is a few rows of palette indexes; index 0 is transparent.
"""


def lzw(indexes, min_code_size):
    """The GIF flavour of LZW: variable-width codes packed least significant bit first."""
    clear, end = 1 << min_code_size, (1 << min_code_size) + 1
    out, bits, nbits = bytearray(), 0, 0
    width = min_code_size + 1

    def put(code):
        nonlocal bits, nbits
        bits |= code << nbits
        nbits += width
        while nbits >= 8:
            out.append(bits & 0xFF)
            bits >>= 8
            nbits -= 8

    table = {(i,): i for i in range(clear)}
    next_code = end + 1
    put(clear)
    run = ()
    for index in indexes:
        candidate = run + (index,)
        if candidate in table:
            run = candidate
            continue
        put(table[run])
        if next_code < 4096:
            table[candidate] = next_code
            next_code += 1
            if next_code - 1 == (1 << width) and width < 12:
                width += 1
        else:
            put(clear)
            table = {(i,): i for i in range(clear)}
            next_code, width = end + 1, min_code_size + 1
        run = (index,)
    if run:
        put(table[run])
    put(end)
    if nbits:
        out.append(bits & 0xFF)
    return bytes(out)


def gif(rows, palette):
    height, width = len(rows), len(rows[0])
    size_bits = max(1, (len(palette) - 1).bit_length())
    palette = palette + [(0, 0, 0)] * ((1 << size_bits) - len(palette))
    data = bytearray(b"GIF89a")
    data += width.to_bytes(2, "little") + height.to_bytes(2, "little")
    data += bytes([0x80 | (size_bits - 1), 0, 0])
    for r, g, b in palette:
        data += bytes([r, g, b])
    data += bytes([0x21, 0xF9, 4, 0x01, 0, 0, 0, 0])  # index 0 is transparent
    data += b"\x2C" + bytes(4) + width.to_bytes(2, "little") + height.to_bytes(2, "little") + b"\x00"
    min_code_size = max(2, size_bits)
    packed = lzw([int(c) for row in rows for c in row], min_code_size)
    data.append(min_code_size)
    for i in range(0, len(packed), 255):
        chunk = packed[i:i + 255]
        data.append(len(chunk))
        data += chunk
    data += b"\x00\x3B"
    return bytes(data)


BLUE = [(255, 255, 255), (0, 105, 165), (160, 190, 215), (255, 255, 255)]
TAB = [(255, 255, 255), (120, 140, 160), (222, 227, 222), (255, 255, 255)]
TAB_DISABLED = [(255, 255, 255), (170, 170, 170), (235, 235, 235), (200, 200, 200)]
TAB_SELECTED = [(255, 255, 255), (0, 70, 130), (0, 105, 165), (255, 255, 255)]


def tab_side(left):
    rows = []
    for y in range(24):
        corner = max(0, 3 - y)
        row = "0" * corner + "1" + "2" * (5 - corner)
        rows.append(row if left else row[::-1])
    return rows


def marker(plus, style):
    rows = ["111111111"] + ["122222221"] * 7 + ["111111111"]
    rows = [list(r) for r in rows]
    for x in range(2, 7):
        rows[4][x] = "3" if style == 1 else "1"
    if plus:
        for y in range(2, 7):
            rows[y][4] = "3" if style == 1 else "1"
    return ["".join(r) for r in rows]


PICTURES = [
    ("arrow_down", ["11111111111", "01111111110", "00111111100", "00011111000", "00001110000", "00000100000"], BLUE),
    ("arrow_right", ["100000", "110000", "111000", "111100", "111110", "111111", "111110", "111100", "111000", "110000", "100000"], BLUE),
    ("hnav_bg", [str(1 + y * 3 // 24) for y in range(24)], [(255, 255, 255), (235, 240, 245), (210, 222, 235), (180, 200, 220)]),
    ("hnav_lt", tab_side(True), TAB),
    ("hnav_lt_dis", tab_side(True), TAB_DISABLED),
    ("hnav_lt_sel", tab_side(True), TAB_SELECTED),
    ("hnav_mid", ["1"] + ["2"] * 23, TAB),
    ("hnav_mid_sel", ["1"] + ["2"] * 23, TAB_SELECTED),
    ("hnav_rt", tab_side(False), TAB),
    ("hnav_rt_dis", tab_side(False), TAB_DISABLED),
    ("hnav_rt_sel", tab_side(False), TAB_SELECTED),
    ("vnav_open1", marker(False, 0), BLUE),
    ("vnav_open2", marker(False, 1), TAB_SELECTED),
    ("vnav_close1", marker(True, 0), BLUE),
    ("vnav_close2", marker(True, 1), TAB_SELECTED),
]


def main():
    print("// The navigation images of the HTML views (GIF files), written by navimages.py.")
    print('#include "resources/restables.h"')
    print()
    print("namespace vorlixres {")
    print()
    for name, rows, palette in PICTURES:
        data = gif(rows, palette)
        assert len(data) <= 553, (name, len(data))
        print(f"// {name}.gif, {len(rows[0])} x {len(rows)}")
        print(f"extern const unsigned char k_{name}[{len(data)}] = {{")
        for i in range(0, len(data), 16):
            print("    " + ", ".join(f"0x{b:02X}" for b in data[i:i + 16]) + ",")
        print("};")
        print()
    print("}  // namespace vorlixres")


if __name__ == "__main__":
    main()
