"""The texture cache: names, dense slots, lookups by name and index, and what it keeps alive."""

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


def test_a_new_manager_is_empty(manager):
    assert len(manager) == 0
    assert manager.GetNumTextures() == 0
    assert manager.GetTexture("anything") is None
    assert manager["anything"] is None
    assert list(manager) == []
    assert repr(manager) == "TextureManager(num_textures=0)"


def test_cached_textures_come_back_as_the_same_objects(manager, make_texture):
    first, second = make_texture(1), make_texture(2)
    manager.CacheTexture("first", first)
    manager.CacheTexture("second", second)

    assert len(manager) == 2 and manager.GetNumTextures() == 2
    assert manager.GetTexture("first") is first
    assert manager["second"] is second
    assert manager.GetTextureByIndex(0) is first
    assert manager[1] is second
    assert list(manager) == [first, second]  # iteration stops at the IndexError past the count
    assert second in manager
    assert repr(manager) == "TextureManager(num_textures=2)"


def test_names_may_be_bytes_or_bytearray(manager, make_texture):
    texture = make_texture()
    manager.CacheTexture(b"name", texture)
    assert manager[bytearray(b"name")] is texture
    assert manager["name"] is texture


@pytest.mark.parametrize(
    "key, error",
    [(-1, TypeError), (2**32, TypeError), (1.0, TypeError), (None, TypeError), (1, IndexError), (127, IndexError)],
)
def test_bad_keys(manager, make_texture, key, error):
    manager.CacheTexture("only", make_texture())
    with pytest.raises(error):
        manager[key]
    if error is IndexError:
        with pytest.raises(IndexError, match=f"index {key} is out of range: it holds 1 textures"):
            manager.GetTextureByIndex(key)


def test_caching_a_name_again_replaces_the_entry(manager, make_texture):
    old, new = make_texture(1), make_texture(2)
    manager.CacheTexture("name", old)
    manager.CacheTexture("name", new)
    assert len(manager) == 1
    assert manager["name"] is new


def test_deleting_keeps_the_slots_dense_and_the_names_right(manager, make_texture):
    textures = {name: make_texture(width) for width, name in enumerate("abcd", start=1)}
    for name, texture in textures.items():
        manager.CacheTexture(name, texture)

    manager.DeleteTexture("a")  # the last entry moves into slot 0
    manager.DeleteTexture("not cached")

    assert len(manager) == 3
    assert manager[0] is textures["d"]
    assert sorted(manager[i].texture_data().width for i in range(3)) == [2, 3, 4]
    for name in "bcd":
        assert manager[name] is textures[name]
    assert manager["a"] is None
    # The script's own reference still works after the manager let go.
    assert textures["a"].texture_data().width == 1
    textures["a"].min_filter = rb.TextureFilter.NEAREST


def test_deleting_the_last_entry_and_caching_again(manager, make_texture):
    manager.CacheTexture("a", make_texture())
    manager.DeleteTexture("a")
    assert len(manager) == 0 and manager["a"] is None
    with pytest.raises(IndexError):
        manager[0]
    manager.CacheTexture("b", make_texture())
    assert manager[0] is manager["b"]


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
        (("image", None), TypeError, "incompatible function arguments"),
        ((None, "missing.png"), TypeError, "incompatible function arguments"),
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
        (("name", None), ValueError, "cannot cache an empty texture under the name 'name'"),
        (("name", 5), TypeError, "incompatible function arguments"),
        ((None, "texture"), TypeError, "incompatible function arguments"),
    ],
)
def test_cache_texture_refuses_what_is_not_a_texture(manager, arguments, error, message):
    with pytest.raises(error, match=message):
        manager.CacheTexture(*arguments)
    assert len(manager) == 0


def test_a_full_manager_refuses_a_new_name_but_replaces_an_old_one(manager, make_texture):
    for i in range(128):
        manager.CacheTexture(f"t{i}", make_texture())
    extra = make_texture(2)

    with pytest.raises(ValueError, match="TextureManager is full: it holds 128 textures"):
        manager.CacheTexture("one too many", extra)
    assert len(manager) == 128 and manager["one too many"] is None

    manager.CacheTexture("t5", extra)
    assert manager["t5"] is extra and manager[127] is manager["t127"]


def test_properties_cannot_be_added(manager):
    with pytest.raises(AttributeError):
        manager.textures = []
