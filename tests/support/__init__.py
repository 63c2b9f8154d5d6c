"""Test-only event driver for renderer_bindings windows (built with RENDERER_BUILD_TEST_SUPPORT;
`make test` installs it, the package build leaves it out).

`set_egl_devices` replaces the EGL device list libKorvane reads (None restores it).

Each function delivers one event to a window's registered handler as the windowing system would, on any back-end;
with ``on_thread=True`` from a thread the renderer starts and joins while the interpreter lock is released. A
handler's exception is raised by the call.
"""

# renderer_bindings first: it registers the Window type and holds the GL function table the renderer library uses.
import renderer_bindings  # noqa: F401

from ._event_driver import (  # noqa: F401
    deliver_key,
    deliver_mouse_button,
    deliver_mouse_move,
    deliver_resize,
    deliver_scroll,
    set_egl_devices,
)
