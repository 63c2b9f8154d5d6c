"""Argument checks shared by the package: every array a user hands in is checked here, before any GL call, and
refused with a message that names the argument."""

from __future__ import annotations

from typing import Any

import numpy as np

from renderer_draw import errors as _errors


def matrix4(value: Any, name: str) -> np.ndarray:
    """`value` as a finite (4, 4) float64 matrix (a copy), or ValueError naming `name`."""
    return matrices4(value, name, single=True)


def matrices4(value: Any, name: str, *, single: bool = False) -> np.ndarray:
    """`value` as finite float64 matrices of shape (4, 4) (single) or (n, 4, 4), copied."""
    try:
        array = np.array(value, dtype=np.float64)
    except (TypeError, ValueError) as error:
        raise _errors.TypeError(f"{name} must be an array of numbers, not {type(value).__name__}") from error
    expected = (4, 4) if single else (None, 4, 4)
    if array.ndim != len(expected) or any(e is not None and e != s for e, s in zip(expected, array.shape)):
        shape = "(4, 4)" if single else "(n, 4, 4)"
        raise _errors.ValueError(f"{name} must have shape {shape}, got {array.shape}")
    if not np.isfinite(array).all():
        raise _errors.ValueError(f"{name} holds NaN or infinite values")
    if not single and len(array) == 0:
        raise _errors.ValueError(f"{name} holds no matrices")
    return array


def float_rows(value: Any, name: str, widths: tuple[int, ...], *, length: int | None = None) -> np.ndarray:
    """`value` as a finite float32 (n, w) array with w in `widths` (and n == `length` when given)."""
    try:
        array = np.asarray(value)
    except (TypeError, ValueError) as error:
        raise _errors.TypeError(f"{name} must be an array of numbers") from error
    if array.dtype.kind not in "fiu":
        raise _errors.TypeError(f"{name} must hold numbers, got dtype {array.dtype}")
    if array.ndim != 2 or array.shape[1] not in widths:
        accepted = " or ".join(str(w) for w in widths)
        raise _errors.ValueError(f"{name} must have shape (n, {accepted}), got {array.shape}")
    if length is not None and len(array) != length:
        raise _errors.ValueError(f"{name} has {len(array)} rows, expected one per vertex ({length})")
    if array.dtype.kind == "f" and not np.isfinite(array).all():
        raise _errors.ValueError(f"{name} holds NaN or infinite values")
    return np.ascontiguousarray(array, dtype=np.float32)


def vector(value: Any, name: str, size: int, *, low: float | None = None, high: float | None = None) -> np.ndarray:
    """`value` as a finite float32 vector of `size` values, each within [low, high] when given."""
    try:
        array = np.array(value, dtype=np.float64).reshape(-1)
    except (TypeError, ValueError) as error:
        raise _errors.TypeError(f"{name} must be {size} numbers") from error
    if array.size != size:
        raise _errors.ValueError(f"{name} must be {size} numbers, got {array.size}")
    if not np.isfinite(array).all():
        raise _errors.ValueError(f"{name} holds NaN or infinite values")
    if (low is not None and (array < low).any()) or (high is not None and (array > high).any()):
        raise _errors.ValueError(f"{name} must lie within [{low}, {high}], got {array.tolist()}")
    return array.astype(np.float32)


def number(
    value: Any, name: str, *, low: float | None = None, high: float | None = None, positive: bool = False
) -> float:
    """`value` as a finite float within [low, high] (above 0 when `positive`)."""
    if isinstance(value, bool) or not isinstance(value, int | float | np.integer | np.floating):
        raise _errors.TypeError(f"{name} must be a number, not {type(value).__name__}")
    result = float(value)
    if not np.isfinite(result):
        raise _errors.ValueError(f"{name} must be finite, got {result}")
    if positive and result <= 0:
        raise _errors.ValueError(f"{name} must be above 0, got {result}")
    if (low is not None and result < low) or (high is not None and result > high):
        raise _errors.ValueError(f"{name} must lie within [{low}, {high}], got {result}")
    return result


def count(value: Any, name: str, *, low: int = 1, high: int | None = None) -> int:
    """`value` as an int within [low, high]."""
    if isinstance(value, bool) or not isinstance(value, int | np.integer):
        raise _errors.TypeError(f"{name} must be an int, not {type(value).__name__}")
    result = int(value)
    if result < low or (high is not None and result > high):
        bound = f"{low} .. {high}" if high is not None else f"at least {low}"
        raise _errors.ValueError(f"{name} must be {bound}, got {result}")
    return result


def image(value: Any, name: str) -> np.ndarray:
    """A texture image as a (height, width, 4) uint8 RGBA array, rows from the top. Takes uint8 arrays of 1 to 4
    channels (grey, grey + alpha, RGB, RGBA) or float arrays within 0 .. 1, and PIL images."""
    if hasattr(value, "convert") and hasattr(value, "size"):  # a PIL image
        value = np.asarray(value.convert("RGBA"))
    array = np.asarray(value)
    if array.ndim == 2:
        array = array[:, :, None]
    if array.ndim != 3 or array.shape[2] not in (1, 2, 3, 4) or array.shape[0] == 0 or array.shape[1] == 0:
        raise _errors.ValueError(
            f"{name} must be an image of shape (height, width[, 1..4 channels]), got {array.shape}"
        )
    if array.dtype.kind == "f":
        if not np.isfinite(array).all() or array.min() < 0 or array.max() > 1:
            raise _errors.ValueError(f"{name}: float pixels must lie within 0 .. 1")
        array = np.round(array * 255).astype(np.uint8)
    elif array.dtype != np.uint8:
        raise _errors.TypeError(f"{name} must be uint8 (or float within 0 .. 1), got dtype {array.dtype}")
    channels = array.shape[2]
    if channels == 1:
        array = np.concatenate([array.repeat(3, axis=2), np.full_like(array, 255)], axis=2)
    elif channels == 2:
        array = np.concatenate([array[:, :, :1].repeat(3, axis=2), array[:, :, 1:]], axis=2)
    elif channels == 3:
        array = np.concatenate([array, np.full(array.shape[:2] + (1,), 255, np.uint8)], axis=2)
    return np.ascontiguousarray(array)
