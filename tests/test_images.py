"""Image files written by renderer_draw.save_image: PNG and JPEG, paths as given, refusals that write nothing."""

import os
from pathlib import Path

import numpy as np
import pytest

import renderer_bindings as rb
import renderer_draw as rd

# ---------------------------------------------------------------- image files


@pytest.mark.parametrize("channels", [1, 2, 3, 4])
def test_png_files_hold_the_exact_pixels(tmp_path, channels):
    image = np.random.default_rng(channels).integers(0, 256, (7, 5, channels), dtype=np.uint8)
    path = tmp_path / "image.png"
    rd.save_image(path, image)
    from PIL import Image

    decoded = np.asarray(Image.open(path))
    np.testing.assert_array_equal(decoded.reshape(image.shape), image)


@pytest.mark.parametrize("as_path", [str, os.fsencode, Path], ids=["str", "bytes", "Path"])
def test_image_paths_name_the_file_as_given_even_when_not_utf8(tmp_path, as_path):
    image = np.full((2, 3, 3), 7, np.uint8)
    name = os.fsencode(tmp_path) + b"/frame-\xff.png"
    rd.save_image(as_path(os.fsdecode(name)) if as_path is not os.fsencode else name, image)
    assert os.listdir(os.fsencode(tmp_path)) == [b"frame-\xff.png"]
    np.testing.assert_array_equal(rb.TextureData(name).numpy(), image)


def test_jpeg_files_hold_the_pixels_closely(tmp_path):
    image = np.zeros((32, 48, 3), np.uint8)
    image[:, :24] = (200, 60, 20)
    image[:, 24:] = (20, 90, 220)
    for name in ("a.jpg", "b.JPEG"):
        rd.save_image(str(tmp_path / name), image, quality=95)
        decoded = rb.TextureData(str(tmp_path / name)).numpy().astype(int)
        assert np.abs(decoded[8:24, 4:20] - image[8:24, 4:20]).max() <= 6
        assert np.abs(decoded[8:24, 28:44] - image[8:24, 28:44]).max() <= 6
    grey = np.tile(np.arange(0, 256, 16, dtype=np.uint8), (16, 1))
    rd.save_image(tmp_path / "grey.jpg", grey)
    assert rb.TextureData(str(tmp_path / "grey.jpg")).numpy().shape == (16, 16, 3)


@pytest.mark.parametrize(
    "name, array, error, message",
    [
        ("a.bmp", np.zeros((2, 2, 3), np.uint8), ValueError, "give it a .png, .jpg or .jpeg extension"),
        ("a.png", np.zeros((2, 2, 3), np.float32), ValueError, "takes a uint8 array .* got a float32 array"),
        ("a.png", np.zeros((2, 2, 5), np.uint8), ValueError, "PNG image of 5 channels"),
        ("a.jpg", np.zeros((2, 2, 2), np.uint8), ValueError, "JPEG image of 2 channels"),
        ("a.png", np.zeros((0, 2, 3), np.uint8), ValueError, "0 pixels"),
        ("a.png", np.zeros(4, np.uint8), ValueError, "shape \\(4,\\)"),
        ("missing/a.png", np.zeros((2, 2, 3), np.uint8), FileNotFoundError, "a.png"),
    ],
)
def test_bad_images_or_paths_write_nothing(tmp_path, name, array, error, message):
    with pytest.raises(error, match=message):
        rd.save_image(tmp_path / name, array)
    assert list(tmp_path.iterdir()) == []


def test_paths_may_be_str_bytes_or_path_but_hold_no_nul(tmp_path):
    image = np.zeros((2, 2, 3), np.uint8)
    for path in (str(tmp_path / "a.png"), bytes(tmp_path / "b.png"), tmp_path / "c.png"):
        rd.save_image(path, image)
    assert sorted(p.name for p in tmp_path.iterdir()) == ["a.png", "b.png", "c.png"]
    with pytest.raises(ValueError, match="the path contains a NUL character"):
        rd.save_image(str(tmp_path / "d.png") + "\x00.jpg", image)
    assert not (tmp_path / "d.png").exists()


def test_jpeg_quality_is_checked(tmp_path):
    with pytest.raises(ValueError, match="JPEG quality 0 is outside 1 .. 100"):
        rd.save_image(tmp_path / "a.jpg", np.zeros((2, 2, 3), np.uint8), quality=0)
