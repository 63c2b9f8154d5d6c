"""Punctual lights with glTF's units: a light shines down its node's -z axis."""

from __future__ import annotations

from typing import Any

import numpy as np

from renderer_draw import errors as _errors

from . import _checks


class Light:
    """What every light has: a linear RGB `color` (each 0 .. 1), an `intensity`, and `shadows`: whether it casts
    shadows (drawn from shadow maps: one for a directional or spot light, six for a point light; off by
    default, and off costs nothing)."""

    kind = 0

    def __init__(self, color: Any = (1.0, 1.0, 1.0), intensity: float = 1.0, *, shadows: bool = False):
        self.color = _checks.vector(color, "color", 3, low=0.0, high=1.0)
        self.intensity = _checks.number(intensity, "intensity", low=0.0)
        self.shadows = shadows

    @property
    def shadows(self) -> bool:
        """Whether the light casts shadows (True or False)."""
        return self._shadows

    @shadows.setter
    def shadows(self, value: bool) -> None:
        if not isinstance(value, bool | np.bool_):
            raise _errors.TypeError(f"shadows must be True or False, not {type(value).__name__}")
        self._shadows = bool(value)

    def __repr__(self) -> str:
        shadows = ", shadows=True" if self.shadows else ""
        return f"{type(self).__name__}(color={self.color.tolist()}, intensity={self.intensity}{shadows})"


class DirectionalLight(Light):
    """Parallel light along the node's -z axis; `intensity` in lux (lm/m²)."""

    kind = 0


class PointLight(Light):
    """Light from the node's origin in every direction; `intensity` in candela (lm/sr), falling off with the
    square of the distance; `range` (metres, optional) where it reaches zero, smoothly."""

    kind = 1

    def __init__(
        self,
        color: Any = (1.0, 1.0, 1.0),
        intensity: float = 1.0,
        range: float | None = None,
        *,
        shadows: bool = False,
    ):
        super().__init__(color, intensity, shadows=shadows)
        self.range = None if range is None else _checks.number(range, "range", positive=True)


class SpotLight(PointLight):
    """A point light limited to a cone around the node's -z axis: full within `inner_cone_angle`, none beyond
    `outer_cone_angle` (radians, 0 <= inner < outer <= pi / 2)."""

    kind = 2

    def __init__(
        self,
        color: Any = (1.0, 1.0, 1.0),
        intensity: float = 1.0,
        range: float | None = None,
        inner_cone_angle: float = 0.0,
        outer_cone_angle: float = np.pi / 4,
        *,
        shadows: bool = False,
    ):
        super().__init__(color, intensity, range, shadows=shadows)
        self.inner_cone_angle = _checks.number(inner_cone_angle, "inner_cone_angle", low=0.0)
        self.outer_cone_angle = _checks.number(outer_cone_angle, "outer_cone_angle", high=np.pi / 2)
        if not self.inner_cone_angle < self.outer_cone_angle:
            raise _errors.ValueError(
                f"inner_cone_angle ({self.inner_cone_angle}) must be below outer_cone_angle ({self.outer_cone_angle})"
            )
