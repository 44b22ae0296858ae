#!/usr/bin/env python3
"""Makes the LZW reference streams: python3 make_fixtures.py (needs ImageMagick's
`convert`). Each fixture is an 8-bit grey image written as GIF by ImageMagick;
NAME.lzw holds the GIF image data sub-blocks after the code-size byte (which
must be 8) up to and including the zero count, NAME.raw the colour-table
indices of the pixels, row by row. Every image holds all 256 greys, so the
colour table has 256 distinct entries and the index of each pixel is exact."""
import os
import random
import subprocess
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))


def ramp_row(width):
    return [i % 256 for i in range(width)]


def design_runs(width, height, rng):
    """Runs of a few palette indices with some noise, like a dezudez design."""
    inks = [2, 3, 7, 40, 41, 200]
    rows = [ramp_row(width)]
    for _ in range(height - 1):
        row, x = [], 0
        while x < width:
            ink, run = rng.choice(inks), rng.randint(1, 40)
            for _ in range(min(run, width - x)):
                row.append(ink if rng.random() > 0.05 else rng.randrange(256))
            x += run
        rows.append(row)
    return rows


def noise(width, height, rng):
    rows = [ramp_row(width)]
    rows += [[rng.randrange(256) for _ in range(width)] for _ in range(height - 1)]
    return rows


def flat(width, height):
    """One long run after the ramp: exercises codes equal to the next free code."""
    return [ramp_row(width)] + [[9] * width for _ in range(height - 1)]


def gif_blocks(gif):
    """Colour table and image data (after the code-size byte) of the first image."""
    flags = gif[10]
    pos = 13
    table = None
    if flags & 0x80:
        size = 3 << ((flags & 7) + 1)
        table = gif[pos:pos + size]
        pos += size
    while gif[pos] == 0x21:  # extensions
        pos += 2
        while gif[pos]:
            pos += gif[pos] + 1
        pos += 1
    assert gif[pos] == 0x2C, "image descriptor expected"
    iflags = gif[pos + 9]
    assert not iflags & 0x40, "interlaced"
    pos += 10
    if iflags & 0x80:
        size = 3 << ((iflags & 7) + 1)
        table = gif[pos:pos + size]
        pos += size
    assert gif[pos] == 8, "minimum code size %d" % gif[pos]
    pos += 1
    start = pos
    while gif[pos]:
        pos += gif[pos] + 1
    return table, gif[start:pos + 1]


def make(name, rows):
    width, height = len(rows[0]), len(rows)
    with tempfile.TemporaryDirectory() as tmp:
        pgm = os.path.join(tmp, "in.pgm")
        with open(pgm, "wb") as f:
            f.write(b"P5 %d %d 255\n" % (width, height))
            f.write(bytes(v for row in rows for v in row))
        gif = os.path.join(tmp, "out.gif")
        subprocess.run(["convert", pgm, "+dither", "-interlace", "none", gif], check=True)
        table, data = gif_blocks(open(gif, "rb").read())
        back = subprocess.run(["convert", gif, "gray:-"], check=True, capture_output=True).stdout
        assert back == bytes(v for row in rows for v in row), "the GIF is not lossless"
    index = {}
    for i in range(len(table) // 3):
        r, g, b = table[3 * i:3 * i + 3]
        assert r == g == b and r not in index, "colour table is not 256 distinct greys"
        index[r] = i
    raw = bytes(index[v] for row in rows for v in row)
    open(os.path.join(HERE, name + ".lzw"), "wb").write(data)
    open(os.path.join(HERE, name + ".raw"), "wb").write(raw)
    print(name, width, height, len(data))


if __name__ == "__main__":
    rng = random.Random(104)
    make("design", design_runs(256, 96, rng))
    make("noise", noise(128, 128, rng))
    make("flat", flat(256, 64))
