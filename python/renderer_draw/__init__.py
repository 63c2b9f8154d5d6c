"""The draw step for renderer_bindings: draw calls, render state, texture units, textures of every format and
kind, offscreen render targets, readback, camera matrices, attribute linking, shader logs and image files, so a
frame needs no second GL library.

It takes renderer_bindings objects directly (the two modules share one type registry).
"""

# renderer_bindings first: it registers the types this module takes, and holds the GL function table that the
# renderer library (loaded with the extension below) resolves against.
import renderer_bindings as _rb

from . import _display, _draw  # noqa: E402
from ._draw import *  # noqa: E402,F401,F403

# rb.TextureData and rb.Texture show their pixels in notebooks too.
_rb.TextureData._repr_png_ = _display.texture_data_png
_rb.Texture._repr_png_ = _display.texture_png

__all__ = [name for name in dir(_draw) if not name.startswith("_")]
del _draw, _display, _rb
