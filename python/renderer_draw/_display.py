"""Pictures of pixel data for notebooks and scripts: `to_image` and the `_repr_png_` methods it backs."""

import numpy as np

from . import errors

# Viridis and magma as sixth-degree polynomials in t (fits of the published colour maps, within a few
# levels of 255), so no plotting library is needed.
_POLYNOMIALS = {
    "viridis": (
        (0.2777273272234177, 0.005407344544966578, 0.3340998053353061),
        (0.1050930431085774, 1.404613529898575, 1.384590162594685),
        (-0.3308618287255563, 0.214847559468213, 0.09509516302823659),
        (-4.634230498983486, -5.799100973351585, -19.33244095627987),
        (6.228269936347081, 14.17993336680509, 56.69055260068105),
        (4.776384997670288, -13.74514537774601, -65.35303263337234),
        (-5.435455855934631, 4.645852612178535, 26.3124352495832),
    ),
    "magma": (
        (-0.002136485053939582, -0.000749655052795221, -0.005386127855323933),
        (0.2516605407371642, 0.6775232436837668, 2.494026599312351),
        (8.353717279216625, -3.577719514958484, 0.3144679030132573),
        (-27.66873308576866, 14.26473078096533, -13.64921318813922),
        (52.17613981234068, -27.94360607168351, 12.94416944238394),
        (-50.76852536473588, 29.04658282127291, 4.23415299384598),
        (18.65570506591883, -11.48977351997711, -5.601961508734096),
    ),
}
CMAPS = ("viridis", "magma", "gray")


def _colormap(values, cmap):
    if cmap == "gray":
        return np.repeat(values[..., None], 3, axis=-1)
    if cmap not in _POLYNOMIALS:
        raise errors.ValueError(f"unknown cmap {cmap!r}: use one of {', '.join(map(repr, CMAPS))}")
    rgb = np.zeros(values.shape + (3,), np.float64)
    for coefficient in reversed(_POLYNOMIALS[cmap]):
        rgb = rgb * values[..., None] + coefficient
    return rgb


def _finite_range(values):
    finite = values[np.isfinite(values)]
    if finite.size == 0:
        return 0.0, 1.0
    return float(finite.min()), float(finite.max())


def to_image(array, *, vmin=None, vmax=None, cmap="viridis"):
    """Pixel data as an opaque RGB picture: a uint8 array of shape (height, width, 3).

    One channel (shape (h, w) or (h, w, 1)) goes through the colour map between vmin and vmax (by default the
    finite minimum and maximum of the data); two channels show as red and green; three or four as colour, alpha
    dropped. uint8 colour is shown as it is; other data is scaled from vmin .. vmax (by default 0 .. 1 for colour)
    to 0 .. 255. NaN shows as black.
    """
    data = np.asarray(array)
    if data.ndim == 3 and data.shape[2] == 1:
        data = data[..., 0]
    if data.ndim not in (2, 3) or (data.ndim == 3 and data.shape[2] > 4) or data.dtype.kind not in "uif?":
        raise errors.ValueError(
            f"to_image takes a numeric array of shape (h, w) or (h, w, 1 .. 4), got {data.dtype} {data.shape}"
        )
    if data.ndim == 2:
        values = data.astype(np.float64)
        low, high = _finite_range(values)
        low = low if vmin is None else float(vmin)
        high = high if vmax is None else float(vmax)
        scaled = np.clip((values - low) / (high - low if high != low else 1.0), 0.0, 1.0)
        rgb = _colormap(np.nan_to_num(scaled), cmap)
        rgb[~np.isfinite(values)] = 0.0
        return np.clip(np.round(rgb * 255.0), 0, 255).astype(np.uint8)
    colour = data[..., :3]
    if colour.shape[2] == 2:
        colour = np.concatenate([colour, np.zeros_like(colour[..., :1])], axis=2)
    if colour.dtype == np.uint8 and vmin is None and vmax is None:
        return np.ascontiguousarray(colour)
    low = 0.0 if vmin is None else float(vmin)
    high = (255.0 if colour.dtype == np.uint8 else 1.0) if vmax is None else float(vmax)
    scaled = (np.nan_to_num(colour.astype(np.float64)) - low) / (high - low if high != low else 1.0)
    return np.clip(np.round(scaled * 255.0), 0, 255).astype(np.uint8)


def png_of(pixels, alpha=False):
    """PNG bytes of pixels as to_image shows them; with alpha, four-channel uint8 data keeps its alpha."""
    from . import _draw

    data = np.asarray(pixels)
    if alpha and data.ndim == 3 and data.shape[2] == 4:
        rgba = to_image(data)
        alpha_channel = data[..., 3] if data.dtype == np.uint8 else np.clip(np.round(data[..., 3] * 255.0), 0, 255)
        image = np.concatenate([rgba, alpha_channel[..., None].astype(np.uint8)], axis=2)
    else:
        image = to_image(data)
    return _draw._encode_png(np.ascontiguousarray(image))


def texture_data_png(data):
    """A renderer_bindings.TextureData's pixels as PNG bytes."""
    return png_of(data.numpy())


def texture_png(texture):
    """A renderer_bindings.Texture's image as PNG bytes: its TextureData's pixels, or for a render target's
    color_texture (a view of the target's texture, whose TextureData holds no pixels) the texture's own."""
    from . import _draw

    if _draw._is_texture_view(texture):
        return _draw._texture_view_png(texture)
    return png_of(texture.texture_data().numpy())
