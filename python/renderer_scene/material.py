"""The glTF 2.0 metallic-roughness material."""

from __future__ import annotations

from typing import Any

import numpy as np

from renderer_draw import errors as _errors

from . import _checks

ALPHA_MODES = ("opaque", "mask", "blend")
TEXTURE_SLOTS = (
    "base_color_texture",
    "metallic_roughness_texture",
    "normal_texture",
    "emissive_texture",
    "occlusion_texture",
)


class Material:
    """A glTF 2.0 metallic-roughness material.

    Textures are images, rows from the top (uint8 of 1 to 4 channels, floats within 0 .. 1, or PIL images);
    a mesh's UVs address them with v = 0 at the image's bottom row, as OpenGL and trimesh do. Base colour and
    emissive textures hold sRGB values; the others hold linear ones. Values may be changed after the material
    is in a scene: the next render uses them.

    Parameters
    ----------
    base_color : sequence of 4 floats
        Linear RGBA factor, each within 0 .. 1 (default white).
    base_color_texture : image, optional
    metallic, roughness : float
        Factors within 0 .. 1 (defaults 1 and 1, as glTF).
    metallic_roughness_texture : image, optional
        Roughness in the green channel, metallic in the blue one.
    normal_texture : image, optional
        A tangent-space normal map; `normal_scale` scales its x and y.
    emissive : sequence of 3 floats
        Linear RGB emitted light (default black); `emissive_texture` multiplies it.
    occlusion_texture : image, optional
        Ambient occlusion in the red channel, applied to the ambient term with `occlusion_strength`.
    alpha_mode : {'opaque', 'mask', 'blend'}
    alpha_cutoff : float
        Alpha below which 'mask' discards (default 0.5).
    double_sided : bool
        Draw back faces too (with their normal flipped); single-sided materials cull them.
    unlit : bool
        Colour is the base colour alone, without lights.

    Raises
    ------
    ValueError
        For values outside their range, NaN, or an unknown alpha mode.
    TypeError
        For values of the wrong type.
    """

    _texture_version: int  # counts texture assignments, so that renderers rebuild their texture array

    def __init__(
        self,
        base_color: Any = (1.0, 1.0, 1.0, 1.0),
        base_color_texture: Any = None,
        metallic: float = 1.0,
        roughness: float = 1.0,
        metallic_roughness_texture: Any = None,
        normal_texture: Any = None,
        normal_scale: float = 1.0,
        emissive: Any = (0.0, 0.0, 0.0),
        emissive_texture: Any = None,
        occlusion_texture: Any = None,
        occlusion_strength: float = 1.0,
        alpha_mode: str = "opaque",
        alpha_cutoff: float = 0.5,
        double_sided: bool = False,
        unlit: bool = False,
    ) -> None:
        self.base_color = base_color
        self.base_color_texture = base_color_texture
        self.metallic = metallic
        self.roughness = roughness
        self.metallic_roughness_texture = metallic_roughness_texture
        self.normal_texture = normal_texture
        self.normal_scale = normal_scale
        self.emissive = emissive
        self.emissive_texture = emissive_texture
        self.occlusion_texture = occlusion_texture
        self.occlusion_strength = occlusion_strength
        self.alpha_mode = alpha_mode
        self.alpha_cutoff = alpha_cutoff
        self.double_sided = double_sided
        self.unlit = unlit

    def __setattr__(self, name: str, value: Any) -> None:
        if name == "base_color":
            value = _checks.vector(value, "base_color", 4, low=0.0, high=1.0)
        elif name == "emissive":
            value = _checks.vector(value, "emissive", 3, low=0.0)
        elif name in ("metallic", "roughness", "occlusion_strength", "alpha_cutoff"):
            value = _checks.number(value, name, low=0.0, high=1.0)
        elif name == "normal_scale":
            value = _checks.number(value, name)
        elif name in TEXTURE_SLOTS:
            value = None if value is None else _checks.image(value, name)
            # A new texture changes what the renderer keeps on the GPU: it rebuilds its texture array.
            object.__setattr__(self, "_texture_version", getattr(self, "_texture_version", 0) + 1)
        elif name == "alpha_mode":
            if value not in ALPHA_MODES:
                raise _errors.ValueError(f"alpha_mode must be one of {', '.join(ALPHA_MODES)}, got {value!r}")
        elif name in ("double_sided", "unlit"):
            if not isinstance(value, bool | np.bool_):
                raise _errors.TypeError(f"{name} must be a bool, not {type(value).__name__}")
            value = bool(value)
        elif not name.startswith("_"):
            raise AttributeError(f"Material has no attribute {name!r}")
        object.__setattr__(self, name, value)

    def textures(self) -> dict[str, np.ndarray]:
        """The textures the material has, by slot name."""
        return {slot: getattr(self, slot) for slot in TEXTURE_SLOTS if getattr(self, slot) is not None}

    def __repr__(self) -> str:
        textures = ", ".join(self.textures()) or "none"
        return (
            f"Material(base_color={self.base_color.tolist()}, metallic={self.metallic}, roughness={self.roughness}, "
            f"alpha_mode={self.alpha_mode!r}, double_sided={self.double_sided}, unlit={self.unlit}, "
            f"textures={textures})"
        )
