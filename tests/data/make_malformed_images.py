"""Writes the malformed PNG and JPEG corpus under tests/data/malformed/.

Every file is derived from a small valid image made here, so the corpus can be
rebuilt byte for byte: `python tests/data/make_malformed_images.py`. Each file
must make TextureData raise RuntimeError with a clear message; the valid
sources are written to tests/data/valid/ and must decode.
"""

import io
import random
import shutil
import struct
import zlib
from pathlib import Path

import numpy as np
from PIL import Image

HERE = Path(__file__).resolve().parent
MALFORMED = HERE / "malformed"
VALID = HERE / "valid"
PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"


def pixels(width, height, channels, seed):
    rng = np.random.default_rng(seed)
    shape = (height, width, channels) if channels > 1 else (height, width)
    return rng.integers(0, 256, size=shape, dtype=np.uint8)


def encode(image, fmt, **options):
    out = io.BytesIO()
    image.save(out, fmt, **options)
    return out.getvalue()


def valid_images():
    rgb = Image.fromarray(pixels(8, 6, 3, 1))
    rgba = Image.fromarray(pixels(5, 7, 4, 2))
    grey = Image.fromarray(pixels(9, 4, 1, 3))
    return {
        "rgb.png": encode(rgb, "PNG"),
        "rgba.png": encode(rgba, "PNG"),
        "grey.png": encode(grey, "PNG"),
        "palette.png": encode(rgb.quantize(16), "PNG"),
        "interlaced.png": encode_interlaced_png(rgba),
        "grey16.png": build_png(
            4,
            3,
            16,
            0,
            b"".join(b"\x00" + row.astype(">u2").tobytes() for row in pixels(4, 3, 1, 4).astype(np.uint16) * 257),
        ),
        "baseline.jpg": encode(rgb, "JPEG", quality=90),
        "progressive.jpg": encode(Image.fromarray(pixels(24, 16, 3, 5)), "JPEG", progressive=True),
        "grey.jpg": encode(grey, "JPEG"),
        "subsampled.jpg": encode(Image.fromarray(pixels(17, 9, 3, 6)), "JPEG", subsampling=2),
    }


# ---------------------------------------------------------------- PNG helpers


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def png_chunks(data):
    """(offset, kind, payload) of each chunk after the signature."""
    offset, found = len(PNG_SIGNATURE), []
    while offset + 8 <= len(data):
        (length,) = struct.unpack(">I", data[offset : offset + 4])
        kind = data[offset + 4 : offset + 8]
        found.append((offset, kind, data[offset + 8 : offset + 8 + length]))
        offset += 12 + length
    return found


def build_png(width, height, bit_depth, color_type, rows, interlace=0, extra=()):
    ihdr = struct.pack(">IIBBBBB", width, height, bit_depth, color_type, 0, 0, interlace)
    return (
        PNG_SIGNATURE
        + chunk(b"IHDR", ihdr)
        + b"".join(extra)
        + chunk(b"IDAT", zlib.compress(rows))
        + chunk(b"IEND", b"")
    )


def encode_interlaced_png(image):
    # Pillow writes no interlaced PNG: the seven Adam7 passes by hand.
    array = np.asarray(image)
    height, width, channels = array.shape
    passes = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]
    raw = b""
    for x0, y0, dx, dy in passes:
        sub = array[y0::dy, x0::dx]
        if sub.size:
            raw += b"".join(b"\x00" + row.tobytes() for row in sub)
    return build_png(width, height, 8, 6 if channels == 4 else 2, raw, interlace=1)


def with_ihdr(data, **fields):
    """The PNG with IHDR fields replaced and its CRC recomputed."""
    width, height, depth, color, comp, filt, lace = struct.unpack(">IIBBBBB", data[16:29])
    values = dict(width=width, height=height, depth=depth, color=color, comp=comp, filt=filt, lace=lace)
    values.update(fields)
    ihdr = struct.pack(">IIBBBBB", *values.values())
    return data[:8] + chunk(b"IHDR", ihdr) + data[33:]


def with_bad_crc(data, kind):
    for offset, found, payload in png_chunks(data):
        if found == kind:
            end = offset + 8 + len(payload)
            crc = bytes(b ^ 0xFF for b in data[end : end + 4])
            return data[:end] + crc + data[end + 4 :]
    raise ValueError(kind)


def malformed_pngs(valid):
    rgb, rgba, palette = valid["rgb.png"], valid["rgba.png"], valid["palette.png"]
    out = {"empty.png": b"", "signature-only.png": PNG_SIGNATURE}

    for name, data in (("rgb", rgb), ("palette", palette), ("interlaced", valid["interlaced.png"])):
        for offset, kind, payload in png_chunks(data):
            out[f"{name}-cut-before-{kind.decode()}-{offset}.png"] = data[:offset]
            out[f"{name}-cut-inside-{kind.decode()}-{offset}.png"] = data[: offset + 8 + len(payload) // 2]
        out[f"{name}-cut-before-crc-of-IEND.png"] = data[:-4]
    out["rgb-cut-inside-signature.png"] = rgb[:5]

    for kind in (b"IHDR", b"IDAT", b"IEND"):
        out[f"bad-crc-{kind.decode()}.png"] = with_bad_crc(rgb, kind)
    out["bad-crc-PLTE.png"] = with_bad_crc(palette, b"PLTE")

    for width, height in (
        (0, 6),
        (8, 0),
        (0, 0),
        (16385, 1),
        (1, 16385),
        (0x7FFFFFFF, 1),
        (0xFFFFFFFF, 0xFFFFFFFF),
        (16384, 16384),
        (1, 0x80000000),
    ):
        out[f"declared-{width}x{height}.png"] = with_ihdr(rgb, width=width, height=height)
    for depth, color in ((3, 2), (16, 3), (1, 2), (8, 1), (8, 5), (8, 7), (0, 0)):
        out[f"ihdr-depth{depth}-color{color}.png"] = with_ihdr(rgb, depth=depth, color=color)
    out["ihdr-compression1.png"] = with_ihdr(rgb, comp=1)
    out["ihdr-filter1.png"] = with_ihdr(rgb, filt=1)
    out["ihdr-interlace2.png"] = with_ihdr(rgb, lace=2)

    # Image data that does not match the header.
    row = b"\x00" + bytes(8 * 3)
    out["idat-short.png"] = build_png(8, 6, 8, 2, row * 3)
    out["idat-bad-filter.png"] = build_png(8, 6, 8, 2, (b"\x07" + bytes(24)) * 6)
    out["idat-not-zlib.png"] = (
        PNG_SIGNATURE + chunk(b"IHDR", rgb[16:29]) + chunk(b"IDAT", b"\x12\x34" * 40) + chunk(b"IEND", b"")
    )
    out["no-idat.png"] = PNG_SIGNATURE + chunk(b"IHDR", rgb[16:29]) + chunk(b"IEND", b"")
    out["no-ihdr.png"] = PNG_SIGNATURE + b"".join(
        chunk(kind, payload) for _, kind, payload in png_chunks(rgb) if kind != b"IHDR"
    )
    out["palette-missing-PLTE.png"] = PNG_SIGNATURE + b"".join(
        chunk(kind, payload) for _, kind, payload in png_chunks(palette) if kind != b"PLTE"
    )
    out["palette-index-beyond-PLTE.png"] = build_png(
        4, 1, 8, 3, b"\x00" + bytes([0, 1, 200, 255]), extra=[chunk(b"PLTE", bytes(6))]
    )
    out["chunk-length-huge.png"] = rgb[:33] + struct.pack(">I", 0x7FFFFFF0) + rgb[37:]
    out["chunk-length-negative.png"] = rgb[:33] + struct.pack(">I", 0xFFFFFFF0) + rgb[37:]
    # An ancillary chunk before the image data declaring 1.9 GB in a 100-byte file.
    out["ztxt-length-huge.png"] = rgb[:33] + struct.pack(">I", 0x73524742) + b"zTXt" + rgb[33:]
    out["iccp-bomb.png"] = with_chunk_after_ihdr(rgb, b"iCCP", b"x\x00\x00" + zlib.compress(bytes(1 << 22), 9))
    out["trns-too-long.png"] = with_chunk_after_ihdr(palette, b"tRNS", bytes(300))

    rng = random.Random(20240601)
    for name, data in (("rgb", rgb), ("rgba", rgba), ("palette", palette)):
        for i in range(12):
            flipped = bytearray(data)
            position = rng.randrange(len(PNG_SIGNATURE), len(flipped))
            flipped[position] ^= 1 << rng.randrange(8)
            out[f"{name}-bitflip-{i:02d}-at-{position}.png"] = bytes(flipped)
    return out


def with_chunk_after_ihdr(data, kind, payload):
    return data[:33] + chunk(kind, payload) + data[33:]


# --------------------------------------------------------------- JPEG helpers


def jpeg_segments(data):
    """Offsets of every marker up to the start of scan data (and the end marker)."""
    offsets, offset = [0], 2
    while offset + 4 <= len(data) and data[offset] == 0xFF:
        marker = data[offset + 1]
        offsets.append(offset)
        (length,) = struct.unpack(">H", data[offset + 2 : offset + 4])
        if marker == 0xDA:
            break
        offset += 2 + length
    return offsets


def with_sof_size(data, width, height):
    for offset in jpeg_segments(data):
        if data[offset + 1] in (0xC0, 0xC1, 0xC2):
            start = offset + 5
            return data[:start] + struct.pack(">HH", height, width) + data[start + 4 :]
    raise ValueError("no SOF")


def malformed_jpegs(valid):
    baseline, progressive = valid["baseline.jpg"], valid["progressive.jpg"]
    out = {"empty.jpg": b"", "soi-only.jpg": b"\xff\xd8\xff", "soi-eoi.jpg": b"\xff\xd8\xff\xd9"}
    for name, data in (("baseline", baseline), ("progressive", progressive)):
        for offset in jpeg_segments(data)[1:]:
            out[f"{name}-cut-before-marker-{data[offset + 1]:02X}-{offset}.jpg"] = data[:offset]
            out[f"{name}-cut-inside-marker-{data[offset + 1]:02X}-{offset}.jpg"] = data[: offset + 3]
        scan = jpeg_segments(data)[-1]
        for fraction in (4, 2):
            cut = scan + (len(data) - scan) // fraction
            out[f"{name}-cut-in-scan-data-{cut}.jpg"] = data[:cut]
        out[f"{name}-no-eoi.jpg"] = data[:-2]
    for width, height in ((0, 6), (8, 0), (16385, 1), (1, 16385), (65535, 65535), (16384, 16384)):
        out[f"declared-{width}x{height}.jpg"] = with_sof_size(baseline, width, height)
    # Segments whose lengths point outside the file or inside themselves.
    first = jpeg_segments(baseline)[1]
    out["segment-length-huge.jpg"] = baseline[: first + 2] + b"\xff\xff" + baseline[first + 4 :]
    out["segment-length-zero.jpg"] = baseline[: first + 2] + b"\x00\x00" + baseline[first + 4 :]
    out["segment-length-one.jpg"] = baseline[: first + 2] + b"\x00\x01" + baseline[first + 4 :]
    out["scan-data-garbage.jpg"] = baseline[: jpeg_segments(baseline)[-1] + 14] + bytes(range(256)) * 4 + b"\xff\xd9"
    rng = random.Random(20240602)
    for name, data in (("baseline", baseline), ("progressive", progressive)):
        for i in range(12):
            flipped = bytearray(data)
            position = rng.randrange(3, jpeg_segments(data)[-1] + 20)
            flipped[position] ^= 1 << rng.randrange(8)
            out[f"{name}-bitflip-{i:02d}-at-{position}.jpg"] = bytes(flipped)
    out["png-signature-jpeg-body.png"] = PNG_SIGNATURE + baseline[3:]
    out["jpeg-signature-png-body.jpg"] = b"\xff\xd8\xff" + valid["rgb.png"][8:]
    return out


def write_all(folder, files):
    shutil.rmtree(folder, ignore_errors=True)
    folder.mkdir(parents=True)
    for name, data in sorted(files.items()):
        (folder / name).write_bytes(data)


def main():
    valid = valid_images()
    write_all(VALID, valid)
    write_all(MALFORMED, {**malformed_pngs(valid), **malformed_jpegs(valid)})
    print(f"{len(valid)} valid and {len(list(MALFORMED.iterdir()))} malformed images in {HERE}")


if __name__ == "__main__":
    main()
