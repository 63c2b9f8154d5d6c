"""What TextureManager adds to the managers' contract (test_managers.py): textures loaded from files
under a name by LoadTexture, and the image data a cached texture keeps alive."""

import gc

import numpy as np
import pytest
from PIL import Image

import renderer_bindings as rb


@pytest.fixture
def make_texture(gl):
    """Small textures whose width tells them apart."""

    def make(width=1):
        return rb.Texture(rb.TextureData(np.full((1, width, 3), width, np.uint8)))

    return make


@pytest.fixture
def manager():
    return rb.TextureManager()


def test_the_manager_keeps_textures_and_their_data_alive(manager, make_texture):
    data = rb.TextureData(np.full((3, 5, 4), 9, np.uint8))
    texture = rb.Texture(data)
    manager.CacheTexture("kept", texture)
    del texture, data
    gc.collect()

    kept = manager["kept"]
    assert kept.texture_data().width == 5
    assert (kept.texture_data().numpy() == 9).all()
    kept.Bind()
    kept.Unbind()


def test_load_texture_reads_a_file_under_a_name(manager, gl, tmp_path):
    path = tmp_path / "image.png"
    Image.fromarray(np.zeros((4, 6, 4), np.uint8)).save(path)

    texture = manager.LoadTexture("image", str(path))

    assert isinstance(texture, rb.Texture)
    assert manager["image"] is texture and len(manager) == 1
    assert texture.texture_data().image_path == str(path)
    assert texture.internal_format == rb.TextureIntFormat.RGBA


@pytest.mark.parametrize(
    "arguments, error, message",
    [
        (("image", "missing.png"), RuntimeError, "No such file or directory"),
        (("image", "missing.png\0.jpg"), ValueError, "image path contains a NUL character"),
        (("image", b"missing-\xff.png"), RuntimeError, "cannot open image file 'missing-\\\\xff.png'"),
        (("image", None), TypeError, None),
        ((None, "missing.png"), TypeError, None),
    ],
)
def test_load_texture_failures_leave_the_cache_unchanged(manager, gl, tmp_path, monkeypatch, arguments, error, message):
    monkeypatch.chdir(tmp_path)
    with pytest.raises(error, match=message):
        manager.LoadTexture(*arguments)
    assert len(manager) == 0


@pytest.mark.parametrize(
    "arguments, error, message",
    [
        (("name", 5), TypeError, None),
        ((None, "texture"), TypeError, None),
    ],
)
def test_cache_texture_refuses_what_is_not_a_texture(manager, arguments, error, message):
    with pytest.raises(error, match=message):
        manager.CacheTexture(*arguments)
    assert len(manager) == 0
