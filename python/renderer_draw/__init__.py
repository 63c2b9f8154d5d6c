"""The draw step for renderer_bindings: draw calls, render state, texture units, offscreen render targets,
readback, camera matrices, attribute linking, shader logs and image files, so a frame needs no second GL library.

It takes renderer_bindings objects directly (the two modules share one type registry).
"""

# renderer_bindings first: it registers the types this module takes, and holds the GL function table that the
# renderer library (loaded with the extension below) resolves against.
import renderer_bindings  # noqa: F401

from . import _draw  # noqa: E402
from ._draw import *  # noqa: E402,F401,F403

__all__ = [name for name in dir(_draw) if not name.startswith("_")]
del _draw
