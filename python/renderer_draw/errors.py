"""The exceptions renderer_draw and the packages built on it raise for wrong input.

Each is a `RendererError` and the built-in exception it has always been, under the built-in's own name, so
`except RendererError` catches everything the packages raise, and `except ValueError` (or any other
built-in) keeps matching what it matched before. renderer_bindings' own exceptions are left as they are.
"""

import builtins


class RendererError(Exception):
    """Base of every exception renderer_draw, renderer_batch and the other renderer packages raise for wrong
    input or a failed operation."""


class ValueError(RendererError, builtins.ValueError):  # noqa: A001
    """A value or an array's shape or dtype that the call cannot take."""


class TypeError(RendererError, builtins.TypeError):  # noqa: A001
    """An argument of a type the call cannot take."""


class RuntimeError(RendererError, builtins.RuntimeError):  # noqa: A001
    """An operation that failed: no current context, an object no longer usable, a driver's refusal."""


class MemoryError(RendererError, builtins.MemoryError):  # noqa: A001
    """The driver or the process ran out of memory; the object is unchanged."""


class KeyError(RendererError, builtins.KeyError):  # noqa: A001
    """A name that is not there."""


class IndexError(RendererError, builtins.IndexError):  # noqa: A001
    """An index outside what the object holds."""


class OverflowError(RendererError, builtins.OverflowError):  # noqa: A001
    """A size or count beyond what the type or the driver can hold."""


class RendererWarning(UserWarning):
    """Base of the warnings renderer packages give (filter them with `warnings.filterwarnings`)."""


class FallbackWarning(RendererWarning):
    """The library chose another way than the one asked for or expected (a headless EGL context where a
    GLFW window could not be made)."""


class RendererDeprecationWarning(RendererWarning, DeprecationWarning):
    """A call or argument that will go away."""


# The built-in each class stands for: how exceptions raised as built-ins are mapped onto the package's own.
BY_BUILTIN = {
    builtins.ValueError: ValueError,
    builtins.TypeError: TypeError,
    builtins.RuntimeError: RuntimeError,
    builtins.MemoryError: MemoryError,
    builtins.KeyError: KeyError,
    builtins.IndexError: IndexError,
    builtins.OverflowError: OverflowError,
}

__all__ = [
    "FallbackWarning",
    "IndexError",
    "KeyError",
    "MemoryError",
    "OverflowError",
    "RendererDeprecationWarning",
    "RendererError",
    "RendererWarning",
    "RuntimeError",
    "TypeError",
    "ValueError",
]
