"""Notebook pictures of renderer_bindings' images, registered with IPython's display formatters.

renderer_bindings' classes are not ours to change, so their pictures are registered the way IPython
documents for types a package does not own: `for_type_by_name` on the shell's PNG formatter. A shell that
exists when renderer_draw is imported gets them at once; a shell made later (IPython imported after
renderer_draw) gets them with `%load_ext renderer_draw.notebook`, IPython's own way to register a package on
a shell.
"""

import sys

from . import _display

# (module, class name) -> function giving PNG bytes
_PICTURES = {
    ("renderer_bindings", "TextureData"): _display.texture_data_png,
    ("renderer_bindings", "Texture"): _display.texture_png,
}


def register(shell):
    """Registers the pictures on one IPython shell (a shell without display formatters is left alone)."""
    formatter = getattr(getattr(shell, "display_formatter", None), "formatters", {}).get("image/png")
    if formatter is None:
        return
    for (module, name), picture in _PICTURES.items():
        formatter.for_type_by_name(module, name, picture)


def _current_shell():
    ipython = sys.modules.get("IPython")
    get_ipython = getattr(ipython, "get_ipython", None)
    return get_ipython() if get_ipython is not None else None


def watch():
    """Registers on the running IPython shell, if there is one."""
    shell = _current_shell()
    if shell is not None:
        register(shell)


def load_ipython_extension(shell):
    """`%load_ext renderer_draw.notebook`: registers the pictures on `shell`."""
    register(shell)
