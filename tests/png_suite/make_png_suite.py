#!/usr/bin/env python3
"""Writes the PNG suite both PNG decoders are held to (tests/png_suite/*.png).

  tests/png_suite/make_png_suite.py [FOLDER]     (default: beside this script)

"suite-*": every colour type at every bit depth, plain and interlaced, with
and without tRNS, odd sizes, all five row filters and the image data split
over several IDAT chunks. "edge-*": files that bend the rules, some to be
read and some to be refused, each named after what it does. Only the
standard library: the output is the same on every run.
"""
import os
import random
import struct
import sys
import zlib

ADAM7 = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]
CHANNELS = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}
DEPTHS = {0: (1, 2, 4, 8, 16), 2: (8, 16), 3: (1, 2, 4, 8), 4: (8, 16), 6: (8, 16)}
SIGNATURE = b"\x89PNG\r\n\x1a\n"


def chunk(kind, data, crc=None):
    if crc is None:
        crc = zlib.crc32(kind + data) & 0xFFFFFFFF
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", crc)


def ihdr(width, height, depth, colour, interlace):
    return chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, depth, colour, 0, 0, interlace))


def pack_row(samples, depth):
    if depth == 16:
        return b"".join(struct.pack(">H", s) for s in samples)
    if depth == 8:
        return bytes(samples)
    out, bits, used = bytearray(), 0, 0
    for s in samples:
        bits = bits << depth | s
        used += depth
        if used == 8:
            out.append(bits)
            bits, used = 0, 0
    if used:
        out.append(bits << (8 - used))
    return bytes(out)


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    return a if pa <= pb and pa <= pc else b if pb <= pc else c


def filter_row(kind, row, prior, step):
    out = bytearray([kind])
    for i, x in enumerate(row):
        a = row[i - step] if i >= step else 0
        b = prior[i] if prior else 0
        c = prior[i - step] if prior and i >= step else 0
        predicted = [0, a, b, (a + b) >> 1, paeth(a, b, c)][kind]
        out.append((x - predicted) & 0xFF)
    return bytes(out)


def raw_image(pixels, width, height, depth, colour, interlace):
    """pixels[y][x] is a tuple of samples; rows filtered 0..4 in turn."""
    step = max(1, CHANNELS[colour] * depth // 8)
    passes = ADAM7 if interlace else [(0, 0, 1, 1)]
    out, n = bytearray(), 0
    for x0, y0, dx, dy in passes:
        xs, ys = range(x0, width, dx), range(y0, height, dy)
        if not xs or not ys:
            continue
        prior = None
        for y in ys:
            row = pack_row([s for x in xs for s in pixels[y][x]], depth)
            out += filter_row(n % 5, row, prior, step)
            prior, n = row, n + 1
    return bytes(out)


def idats(stream, pieces=3):
    size = max(1, -(-len(stream) // pieces))
    return b"".join(chunk(b"IDAT", stream[i:i + size]) for i in range(0, len(stream), size))


class Picture:
    def __init__(self, rng, width, height, depth, colour, interlace=0, palette_size=None):
        self.width, self.height, self.depth, self.colour, self.interlace = width, height, depth, colour, interlace
        top = (1 << depth) - 1
        if colour == 3:
            self.palette_size = palette_size or min(1 << depth, 5 + depth * 20)
            top = self.palette_size - 1
        self.pixels = [[tuple(rng.randint(0, top) for _ in range(CHANNELS[colour])) for _ in range(width)]
                       for _ in range(height)]
        self.palette = bytes(rng.randint(0, 255) for _ in range(3 * (self.palette_size if colour == 3 else 0)))

    def raw(self):
        return raw_image(self.pixels, self.width, self.height, self.depth, self.colour, self.interlace)

    def key(self):
        """A colour key that some pixels match: the first pixel's samples."""
        return b"".join(struct.pack(">H", s) for s in self.pixels[0][0])

    def file(self, before_data=b"", stream=None, pieces=3, end=True):
        out = SIGNATURE + ihdr(self.width, self.height, self.depth, self.colour, self.interlace)
        if self.colour == 3:
            out += chunk(b"PLTE", self.palette)
        out += before_data
        out += idats(zlib.compress(self.raw(), 9) if stream is None else stream, pieces)
        return out + (chunk(b"IEND", b"") if end else b"")


def suite(rng):
    sizes = [(1, 1), (7, 5), (9, 10), (33, 3)]
    files, n = {}, 0
    for colour, depths in DEPTHS.items():
        for depth in depths:
            for interlace in (0, 1):
                for transparency in ((False, True) if colour in (0, 2, 3) else (False,)):
                    width, height = sizes[n % len(sizes)]
                    n += 1
                    p = Picture(rng, width, height, depth, colour, interlace)
                    trns = b""
                    if transparency:
                        alphas = bytes(rng.choice((0, 127, 128, 255)) for _ in range(p.palette_size - 1)) \
                            if colour == 3 else None
                        trns = chunk(b"tRNS", alphas if colour == 3 else p.key())
                    name = "suite-c%d-d%d-%s%s-%dx%d.png" % (colour, depth, "adam7" if interlace else "plain",
                                                            "-trns" if transparency else "", width, height)
                    files[name] = p.file(trns)
    return files


def edges(rng):
    f = {}
    rgb = Picture(rng, 5, 4, 8, 2)
    grey = Picture(rng, 6, 3, 8, 0)
    pal = Picture(rng, 7, 3, 4, 3, palette_size=6)
    raw = rgb.raw()
    stream = zlib.compress(raw, 9)
    head = SIGNATURE + ihdr(5, 4, 8, 2, 0)
    end = chunk(b"IEND", b"")
    key = chunk(b"tRNS", rgb.key())

    # Read: what is ignored, trimmed or passed over.
    f["edge-rgb-trns-then-plte-key-dropped.png"] = head + key + chunk(b"PLTE", b"\1\2\3") + idats(stream) + end
    f["edge-rgb-plte-then-trns.png"] = head + chunk(b"PLTE", b"\1\2\3") + key + idats(stream) + end
    f["edge-rgb-trns-twice.png"] = head + key + chunk(b"tRNS", b"\0\1\0\2\0\3") + idats(stream) + end
    f["edge-rgb-trns-bad-crc.png"] = head + chunk(b"tRNS", rgb.key(), 0) + idats(stream) + end
    f["edge-rgb-trns-wrong-length.png"] = head + chunk(b"tRNS", rgb.key()[:4]) + idats(stream) + end
    high = bytes(0x01 if i % 2 == 0 else b for i, b in enumerate(rgb.key()))  # 0x01nn: libpng keeps the low byte
    f["edge-rgb-key-high-bits.png"] = head + chunk(b"tRNS", high) + idats(stream) + end
    f["edge-grey-plte-ignored.png"] = grey.file(chunk(b"PLTE", b"\1\2\3"))
    ga = Picture(rng, 3, 3, 8, 4)
    f["edge-grey-alpha-trns-ignored.png"] = ga.file(chunk(b"tRNS", b"\0\1"))
    grey4 = Picture(rng, 5, 2, 4, 0)
    f["edge-grey4-key-out-of-range.png"] = grey4.file(chunk(b"tRNS", struct.pack(">H", 0x10 | grey4.pixels[0][0][0])))
    f["edge-palette-trns-longer-than-palette.png"] = pal.file(chunk(b"tRNS", bytes(7)))
    f["edge-palette-trns-bad-crc.png"] = pal.file(chunk(b"tRNS", b"\0\0", 1))
    f["edge-palette-trns-before-plte.png"] = (SIGNATURE + ihdr(7, 3, 4, 3, 0) + chunk(b"tRNS", b"\0\0") +
                                              chunk(b"PLTE", pal.palette) + idats(zlib.compress(pal.raw())) + end)
    big = Picture(rng, 4, 2, 1, 3, palette_size=2)
    big.palette = bytes(range(12))  # four entries for a 1-bit image: two are kept
    f["edge-palette-longer-than-depth.png"] = big.file(chunk(b"tRNS", b"\0\x80"))
    short = Picture(rng, 8, 2, 8, 3, palette_size=3)
    short.pixels[1] = [(200,)] * 8  # indices past the palette's end
    f["edge-palette-indices-past-end.png"] = short.file()
    f["edge-ancillary-bad-crc.png"] = head + chunk(b"tEXt", b"a\0b", 7) + idats(stream) + end
    f["edge-ancillary-before-ihdr.png"] = SIGNATURE + chunk(b"gAMA", b"\0\0\xb1\x8f") + head[8:] + idats(stream) + end
    f["edge-idat-one-byte-chunks.png"] = head + idats(stream, len(stream)) + end
    f["edge-idat-empty-first.png"] = head + chunk(b"IDAT", b"") + idats(stream) + end
    f["edge-no-iend.png"] = head + idats(stream)
    f["edge-garbage-after-iend.png"] = head + idats(stream) + end + b"\0\1junk"
    f["edge-data-past-image.png"] = head + idats(zlib.compress(raw + bytes(100000), 9)) + end
    f["edge-idat-after-stream-bad-crc.png"] = head + idats(stream, 1) + chunk(b"IDAT", b"xyz", 5) + end
    f["edge-stored-blocks.png"] = head + idats(zlib.compress(raw, 0)) + end
    small_window = zlib.compressobj(9, zlib.DEFLATED, 9)
    f["edge-small-window.png"] = head + idats(small_window.compress(raw) + small_window.flush()) + end

    # Refused: what libpng takes as fatal.
    f["edge-bad-ihdr-crc.png"] = SIGNATURE + chunk(b"IHDR", head[16:29], 0) + idats(stream) + end
    f["edge-bad-idat-crc.png"] = head + idats(stream[:10]) + chunk(b"IDAT", stream[10:], 9) + end
    f["edge-unknown-critical-chunk.png"] = head + chunk(b"ABCD", b"") + idats(stream) + end
    f["edge-invalid-chunk-name.png"] = head + chunk(b"a1cd", b"") + idats(stream) + end
    f["edge-stream-too-short.png"] = head + idats(zlib.compress(raw[:-3], 9)) + end
    bad_adler = bytearray(stream)
    bad_adler[-1] ^= 0x55
    f["edge-bad-adler.png"] = head + idats(bytes(bad_adler)) + end
    # Read: libpng checks a checksum in an IDAT of its own only after the
    # rows, and only warns of a mismatch there.
    f["edge-bad-adler-own-idat.png"] = head + chunk(b"IDAT", bytes(bad_adler[:-4])) + chunk(b"IDAT", bytes(bad_adler[-4:])) + end
    f["edge-cut-in-idat.png"] = (head + idats(stream, 1))[:-9]
    f["edge-no-idat.png"] = head + end
    f["edge-bad-filter.png"] = head + idats(zlib.compress(b"\5" + raw[1:], 9)) + end
    f["edge-empty-plte.png"] = SIGNATURE + ihdr(7, 3, 4, 3, 0) + chunk(b"PLTE", b"") + idats(stream) + end
    f["edge-plte-not-multiple-of-3.png"] = SIGNATURE + ihdr(7, 3, 4, 3, 0) + chunk(b"PLTE", b"\1\2\3\4") + end
    f["edge-palette-no-plte.png"] = SIGNATURE + ihdr(7, 3, 4, 3, 0) + idats(zlib.compress(pal.raw())) + end
    f["edge-plte-twice.png"] = head + chunk(b"PLTE", b"\1\2\3") + chunk(b"PLTE", b"\1\2\3") + idats(stream) + end
    f["edge-width-zero.png"] = SIGNATURE + ihdr(0, 4, 8, 2, 0) + idats(stream) + end
    f["edge-width-over-limit.png"] = SIGNATURE + ihdr(1000001, 1, 8, 0, 0) + idats(stream) + end
    f["edge-rgb-depth-4.png"] = SIGNATURE + ihdr(5, 4, 4, 2, 0) + idats(stream) + end
    f["edge-interlace-2.png"] = SIGNATURE + ihdr(5, 4, 8, 2, 2) + idats(stream) + end
    f["edge-iend-first.png"] = head + end + idats(stream)
    f["edge-ihdr-twice.png"] = head + head[8:] + idats(stream) + end
    cmf = 0x88  # a 64 KiB window, more than zlib allows
    flg = (31 - (cmf * 256) % 31) % 31
    f["edge-window-too-large.png"] = head + idats(bytes([cmf, flg]) + stream[2:]) + end
    f["edge-large-image-little-data.png"] = SIGNATURE + ihdr(3000, 3000, 8, 6, 0) + idats(zlib.compress(bytes(99))) + end
    f["edge-huge-chunk-length.png"] = head + struct.pack(">I", 0x7FFFFFF0) + b"tEXt" + bytes(20)
    return f


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    rng = random.Random(20261216)
    files = suite(rng)
    files.update(edges(rng))
    for name, data in sorted(files.items()):
        with open(os.path.join(folder, name), "wb") as out:
            out.write(data)
    print("%d files in %s" % (len(files), folder))


if __name__ == "__main__":
    main()
