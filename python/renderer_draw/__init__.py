# The draw step for renderer_bindings. Its documentation, this package's `__doc__` included, is the table in
# _renderer_docs, set on the extension when it loads.

# renderer_bindings first: it registers the types this module takes, and holds the GL function table that the
# renderer library (loaded with the extension below) resolves against.
import renderer_bindings as _rb  # noqa: F401

from . import _draw, errors, notebook  # noqa: E402
from ._draw import *  # noqa: E402,F401,F403
from ._version import package_version as _package_version  # noqa: E402
from .errors import FallbackWarning, RendererError, RendererWarning  # noqa: E402,F401

__doc__ = _draw.__doc__
__version__ = _package_version()


# rb.TextureData and rb.Texture show their pictures in IPython (renderer_bindings' classes stay untouched); a
# shell made later: %load_ext renderer_draw.notebook.
notebook.watch()

__all__ = [name for name in dir(_draw) if not name.startswith("_")] + [
    "FallbackWarning",
    "RendererError",
    "RendererWarning",
    "errors",
]
del _draw, _rb, _package_version, _display, _version, notebook  # noqa: F821
