"""Image files written by renderer_draw.save_image: PNG and JPEG, paths as given, refusals that write nothing."""

import os
from pathlib import Path

import numpy as np
import pytest

import renderer_bindings as rb
import renderer_draw as rd
from conftest import run_python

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


# ---------------------------------------------------------------- image files are replaced whole


def test_a_failed_save_leaves_the_old_image_as_it_was(tmp_path):
    path = tmp_path / "image.png"
    old = np.full((8, 8, 3), 7, np.uint8)
    rd.save_image(path, old)
    before = path.read_bytes()
    # A file-size limit below the new image's size: the write fails part way.
    child = run_python(
        f"""
        import resource
        import numpy as np
        import renderer_draw as rd
        noise = np.random.default_rng(1).integers(0, 256, (256, 256, 3), dtype=np.uint8)
        resource.setrlimit(resource.RLIMIT_FSIZE, ({len(before) + 100}, resource.RLIM_INFINITY))
        try:
            rd.save_image({str(path)!r}, noise)
        except OSError as error:
            print(type(error).__name__, error.errno)
        """
    )
    assert child.returncode == 0, child.stderr[-2000:]
    assert child.stdout.split() == ["OSError", "27"]  # EFBIG
    assert path.read_bytes() == before
    assert sorted(p.name for p in tmp_path.iterdir()) == ["image.png"]  # no temporary left behind


def test_a_saved_image_replaces_the_file_whole_and_keeps_its_mode(tmp_path):
    path = tmp_path / ("n" * 251 + ".png")  # a name of 255 bytes, the longest a folder takes
    rd.save_image(path, np.zeros((2, 2, 3), np.uint8))
    path.chmod(0o640)
    image = np.arange(48, dtype=np.uint8).reshape(4, 4, 3)
    rd.save_image(path, image)
    np.testing.assert_array_equal(rb.TextureData(str(path)).numpy(), image)
    assert path.stat().st_mode & 0o777 == 0o640
    assert [p.name for p in tmp_path.iterdir()] == [path.name]


def test_saving_through_a_link_replaces_what_it_points_to_and_refuses_what_is_not_a_file(tmp_path):
    real = tmp_path / "real.png"
    rd.save_image(real, np.zeros((2, 2, 3), np.uint8))
    link = tmp_path / "link.png"
    link.symlink_to(real)
    rd.save_image(link, np.full((2, 2, 3), 9, np.uint8))
    assert link.is_symlink() and (rb.TextureData(str(real)).numpy() == 9).all()
    folder = tmp_path / "folder.png"
    folder.mkdir()
    with pytest.raises(IsADirectoryError):
        rd.save_image(folder, np.zeros((2, 2, 3), np.uint8))
    assert sorted(p.name for p in tmp_path.iterdir()) == ["folder.png", "link.png", "real.png"]


def uncopyable():
    """A uint8 view of one byte whose C-contiguous copy would need 4 EiB: NumPy's copy raises MemoryError."""
    return np.lib.stride_tricks.as_strided(np.zeros(1, np.uint8), shape=(2**30, 2**30, 4), strides=(0, 0, 0))


@pytest.mark.parametrize(
    "call",
    [
        lambda path, texture: rd.save_image(path, uncopyable()),
        lambda path, texture: rd.update_texture(texture, uncopyable()),
        lambda path, texture: rb.TextureData(uncopyable()),
    ],
    ids=["save_image", "update_texture", "TextureData"],
)
def test_a_copy_that_fails_raises_numpys_own_error_and_writes_nothing(egl_window, tmp_path, call):
    egl_window.Begin()
    texture = rb.Texture(rb.TextureData(np.full((2, 2, 4), 7, np.uint8)))
    path = tmp_path / "out.png"
    with pytest.raises(MemoryError):
        call(str(path), texture)
    assert not path.exists() and (texture.texture_data().numpy() == 7).all()
