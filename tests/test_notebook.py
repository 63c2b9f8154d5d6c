"""Notebook pictures: renderer_bindings' classes are never changed by our packages (their members are the
same before and after importing every one of them), and a RenderTarget, an rb.Texture and an rb.TextureData
still show as pictures in IPython, registered through its display formatters."""

import json

import pytest

from conftest import run_isolated

pytest.importorskip("IPython")

MEMBERS = """
import json, renderer_bindings as rb
def members():
    return {name: sorted(vars(getattr(rb, name))) for name in dir(rb) if isinstance(getattr(rb, name), type)}
before = members()
"""


def test_importing_every_package_of_ours_leaves_renderer_bindings_classes_as_they_are():
    out = run_isolated(
        MEMBERS
        + """
import pkgutil, importlib
import renderer_draw, renderer_batch, zentrova
for package in (renderer_draw, renderer_batch):
    for module in pkgutil.iter_modules(package.__path__, package.__name__ + "."):
        if module.name != "renderer_draw.__main__":
            importlib.import_module(module.name)
for optional in ("renderer_scene",):
    try:
        importlib.import_module(optional)
    except ImportError:
        pass
import IPython
print(json.dumps([before, members()]))
"""
    )
    before, after = json.loads(out)
    assert after == before
    assert "_repr_png_" not in before["Texture"] and "_repr_png_" not in before["TextureData"]


PICTURES = """
import numpy as np, renderer_bindings as rb
window = rb.Window(8, 8, rb.WindowBackend.TYPE_EGL)
window.Begin()
pixels = np.zeros((4, 6, 4), np.uint8)
pixels[..., 0] = 255
pixels[..., 3] = 255
data = rb.TextureData(pixels)
texture = rb.Texture(data)
"""
SHOW = """
import renderer_draw as rd
target = rd.RenderTarget(5, 3)
def png_of(shell, obj):
    formatted, _ = shell.display_formatter.format(obj)
    return formatted.get("image/png")
for obj in (target, texture, data):
    png = png_of(shell, obj)
    print(type(obj).__name__, png is not None and png[:8] == b"\\x89PNG\\r\\n\\x1a\\n")
"""


@pytest.mark.parametrize(
    "order",
    [
        "from IPython.core.interactiveshell import InteractiveShell\nshell = InteractiveShell.instance()\n"
        + SHOW,  # the shell first, as in a notebook's kernel
        "import renderer_draw\nfrom IPython.core.interactiveshell import InteractiveShell\n"
        "shell = InteractiveShell.instance()\nshell.run_line_magic('load_ext', 'renderer_draw.notebook')\n" + SHOW,
    ],
    ids=["shell-then-renderer_draw", "renderer_draw-then-IPython-with-load_ext"],
)
def test_render_targets_and_renderer_bindings_images_show_as_pictures(order):
    out = run_isolated(PICTURES + order)
    assert out.split() == ["RenderTarget", "True", "Texture", "True", "TextureData", "True"]
