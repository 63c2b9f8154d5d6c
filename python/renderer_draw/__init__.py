# The draw step for renderer_bindings. Its documentation, this package's `__doc__` included, is the table in
# _renderer_docs, set on the extension when it loads.

# renderer_bindings first: it registers the types this module takes, and holds the GL function table that the
# renderer library (loaded with the extension below) resolves against.
import renderer_bindings as _rb

from . import _display, _draw  # noqa: E402
from ._draw import *  # noqa: E402,F401,F403

__doc__ = _draw.__doc__

# rb.TextureData and rb.Texture show their pixels in notebooks too.
_rb.TextureData._repr_png_ = _display.texture_data_png
_rb.Texture._repr_png_ = _display.texture_png

__all__ = [name for name in dir(_draw) if not name.startswith("_")]
del _draw, _display, _rb
