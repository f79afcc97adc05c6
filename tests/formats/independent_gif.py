#!/usr/bin/python3
"""Checks animated GIFs written by write_gif_frames against the writing rules, independently:
the blocks are parsed here byte by byte, each frame's palette indices are decoded by Pillow
(from a one-frame GIF cut out of the file) and compared with the indices the rules give:
each frame scaled to the GIF's size by nearest pixel, every pixel mapped to
36 ((R+3)//51) + 6 ((G+3)//51) + (B+3)//51; white (215) over a pixel that the frame before
showed in a colour is written as 216, whose entry in that frame's colour table is white instead
of black; the transparent index is 215 in every frame."""
import io
import os
import random
import subprocess
import sys

from PIL import Image

WHITE = (255, 255, 255)


def write_ppm(path, width, height, pixels):
    with open(path, "wb") as f:
        f.write(b"P6\n%d %d\n255\n" % (width, height))
        f.write(bytes(c for p in pixels for c in p))


def make_frame(rng, width, height, earlier):
    """A sketch-like frame: the frame before with strokes added, some of them white (erased)."""
    pixels = list(earlier) if earlier and len(earlier) == width * height else [WHITE] * (width * height)
    for _ in range(rng.randint(0, 4)):
        x0, y0 = rng.randrange(width), rng.randrange(height)
        size = rng.randint(1, max(1, width // 3))
        colour = rng.choice([WHITE, (0, 0, 0), (250, 250, 250), (252, 252, 252), (47, 48, 98),
                             (99, 149, 150), (200, 201, 251)] +
                            [tuple(rng.randrange(256) for _ in range(3))])
        for y in range(y0, min(height, y0 + size)):
            for x in range(x0, min(width, x0 + size)):
                pixels[y * width + x] = colour if rng.random() < 0.8 else tuple(
                    rng.randrange(256) for _ in range(3))
    return pixels


def web_index(pixel):
    r, g, b = pixel
    return 36 * ((r + 3) // 51) + 6 * ((g + 3) // 51) + (b + 3) // 51


def expected_frames(frames, width, height):
    """Per frame: the indices, and whether its table's entry 216 is white."""
    shown = [215] * (width * height)  # what the frame before showed, as written
    result = []
    for fw, fh, pixels in frames:
        indices = []
        for y in range(height):
            for x in range(width):
                index = web_index(pixels[(y * fh // height) * fw + x * fw // width]) if pixels else 215
                if index == 215 and shown[y * width + x] < 215:
                    index = 216
                indices.append(index)
        shown = indices
        result.append((indices, 216 in indices))
    return result


class Reader:
    def __init__(self, data):
        self.data, self.at = data, 0

    def take(self, n):
        chunk = self.data[self.at:self.at + n]
        if len(chunk) != n:
            raise AssertionError("file ends early at %d" % self.at)
        self.at += n
        return chunk

    def expect(self, data, what):
        got = self.take(len(data))
        if got != data:
            raise AssertionError("%s at %d: %r, expected %r" % (what, self.at - len(data), got, data))

    def word(self):
        b = self.take(2)
        return b[0] | b[1] << 8


def parse(data, width, height):
    """Checks every fixed field; returns per frame (whether entry 216 of its table is white,
    one-frame GIF bytes)."""
    r = Reader(data)
    r.expect(b"GIF89a", "header")
    screen = r.take(7)
    if screen != bytes([width & 255, width >> 8, height & 255, height >> 8, 0x77, 0, 0]):
        raise AssertionError("logical screen descriptor %r" % screen)
    table = bytes(c for i in range(256) for c in (
        (51 * (i // 36), 51 * (i // 6 % 6), 51 * (i % 6)) if i < 216 else (0, 0, 0)))
    white_table = table[:3 * 216] + b"\xff\xff\xff" + table[3 * 217:]
    frames = []
    while data[r.at] != 0x3B:
        start = r.at
        if not frames:
            r.expect(b"\x21\xff\x0bNETSCAPE2.0\x03\x01\x00\x00\x00", "looping block")
        image_start = r.at
        r.expect(b"\x21\xf9\x04\x01\x1e\x00\xd7\x00", "graphic control extension")
        r.expect(b"\x2c\x00\x00\x00\x00", "image descriptor")
        if (r.word(), r.word()) != (width, height):
            raise AssertionError("frame size")
        r.expect(b"\x87", "image descriptor flags")
        local = r.take(len(table))
        if local not in (table, white_table):
            raise AssertionError("local colour table at %d" % (r.at - len(table)))
        r.expect(b"\x08", "LZW minimum code size")
        while True:
            size = r.take(1)[0]
            if size == 0:
                break
            r.take(size)
        frames.append((local == white_table, data[:13] + data[image_start:r.at] + b"\x3b"))
    r.expect(b"\x3b", "trailer")
    if r.at != len(data):
        raise AssertionError("bytes after the trailer")
    return frames


def check(tool, folder, rng, case):
    """Writes one random animation; returns how many of its frames use opaque white."""
    width, height = rng.randint(1, 40), rng.randint(1, 30)
    size = rng.choice([10, 10, 5, 3, 7, 10])
    gif_w, gif_h = (width + 1) * size // 10, (height + 1) * size // 10
    if gif_w == 0 or gif_h == 0:
        return 0
    frames, paths, pixels = [], [], None
    for i in range(rng.randint(1, 4)):
        if rng.random() < 0.15:  # the sketch changed size between strokes
            width, height, pixels = rng.randint(1, 40), rng.randint(1, 30), None
        pixels = make_frame(rng, width + 1, height + 1, pixels)
        path = os.path.join(folder, "case%d-frame%d.ppm" % (case, i))
        write_ppm(path, width + 1, height + 1, pixels)
        frames.append((width + 1, height + 1, pixels))
        paths.append(path)
    out = os.path.join(folder, "case%d.gif" % case)
    subprocess.run([tool, out, str(gif_w), str(gif_h)] + paths, check=True)
    with open(out, "rb") as f:
        parsed = parse(f.read(), gif_w, gif_h)
    expected = expected_frames(frames, gif_w, gif_h)
    if len(parsed) != len(expected):
        raise AssertionError("case %d: %d frames, expected %d" % (case, len(parsed), len(expected)))
    for i, ((white_216, single), (indices, uses_216)) in enumerate(zip(parsed, expected)):
        if white_216 != uses_216:
            raise AssertionError("case %d frame %d: entry 216 %s" % (case, i, "white" if white_216 else "black"))
        image = Image.open(io.BytesIO(single))
        image.load()
        if image.mode != "P" or list(image.getdata()) != indices:
            raise AssertionError("case %d frame %d: decoded indices differ" % (case, i))
    return sum(uses_216 for _, uses_216 in expected)


def main():
    tool, folder = sys.argv[1], sys.argv[2]
    os.makedirs(folder, exist_ok=True)
    rng = random.Random(1234)
    opaque_white = sum(check(tool, folder, rng, case) for case in range(60))
    if opaque_white == 0:
        raise AssertionError("no frame wrote white over a drawn pixel: the cases miss the rule")
    print("60 GIFs match the rules (%d frames with opaque white)" % opaque_white)


if __name__ == "__main__":
    main()
