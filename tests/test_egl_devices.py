"""Which EGL device headless windows use: rd.egl_devices(), RENDERER_EGL_DEVICE, and a hardware device before
Mesa's software path. Machines here have no GPU, so hardware is tested with a fake device list, put in at the
one place libKorvane reads the list."""

import pytest

from conftest import run_python

pytest.importorskip("renderer_draw")
import renderer_draw as rd  # noqa: E402

FAKE = """
import os, renderer_draw as rd, renderer_test_support as ts
ts.set_egl_devices([
    {"index": 0, "software": True},
    {"index": 1, "software": False, "vendor": "ACME", "renderer": "Rocket 9", "drm_node": "/dev/dri/renderD129"},
    {"index": 2, "software": False, "vendor": "ACME", "renderer": "Rocket 7", "drm_node": "/dev/dri/renderD130"},
])
"""


def test_the_device_list_names_the_software_device_here():
    devices = rd.egl_devices()
    assert any(device.software for device in devices)
    software = next(device for device in devices if device.software)
    assert repr(software).startswith(f"EglDevice({software.index}: software")
    assert [device.index for device in devices] == list(range(len(devices)))


@pytest.mark.parametrize(
    "request_, chosen",
    [
        (None, "1: hardware, ACME Rocket 9, /dev/dri/renderD129"),  # hardware before software
        ("2", "2: hardware, ACME Rocket 7, /dev/dri/renderD130"),
        (" /dev/dri/renderD130 ", "2: hardware, ACME Rocket 7, /dev/dri/renderD130"),
        ("software", "0: software"),
    ],
)
def test_the_choice_among_faked_devices(request_, chosen):
    out = run_python(FAKE + "print(repr(rd.chosen_egl_device()))", env={"RENDERER_EGL_DEVICE": request_})
    assert out.returncode == 0, out.stderr
    assert out.stdout.strip() == f"EglDevice({chosen})"


@pytest.mark.parametrize("request_", ["99", "/dev/dri/renderD200", "gpu0", "-1"])
def test_a_device_that_does_not_exist_raises_listing_the_devices(request_):
    code = (
        FAKE
        + """
import renderer_bindings as rb
for call in (rd.chosen_egl_device, lambda: rb.Window(8, 8, rb.WindowBackend.TYPE_EGL)):
    try:
        call()
    except Exception as error:
        print(type(error).__name__, error)
"""
    )
    out = run_python(code, env={"RENDERER_EGL_DEVICE": request_})
    lines = out.stdout.splitlines()
    assert [line.split()[0] for line in lines] == ["ValueError", "RuntimeError"], out.stdout + out.stderr
    for line in lines:
        assert f"RENDERER_EGL_DEVICE='{request_}' names no EGL device" in line
        assert "the devices are 0: software; 1: hardware, ACME Rocket 9, /dev/dri/renderD129; 2: hardware" in line


def test_without_a_hardware_device_windows_render_on_the_software_path_and_say_so_once():
    code = """
import renderer_bindings as rb, renderer_draw as rd
windows = [rb.Window(8, 8, rb.WindowBackend.TYPE_EGL) for _ in range(3)]
print(rd.chosen_egl_device())
"""
    out = run_python(code, env={"RENDERER_EGL_DEVICE": "software", "RENDERER_LOG_LEVEL": "info"})
    assert out.returncode == 0, out.stderr
    assert out.stderr.count("headless EGL windows use device 0: software (RENDERER_EGL_DEVICE='software')") == 1


def test_devices_pickle_and_copy_with_every_field():
    code = (
        FAKE
        + """
import copy, pickle
for device in rd.egl_devices():
    for clone in (pickle.loads(pickle.dumps(device)), copy.copy(device), copy.deepcopy(device)):
        fields = [(d.index, d.vendor, d.renderer, d.drm_node, d.software) for d in (device, clone)]
        print(fields[0] == fields[1], clone == device, hash(clone) == hash(device), repr(clone) == repr(device))
"""
    )
    out = run_python(code)
    assert out.returncode == 0, out.stderr
    assert out.stdout.split("\n")[:3] == ["True True True True"] * 3


@pytest.mark.parametrize("state", [(1, "a"), ("one", "", "", "", False), None])
def test_a_wrong_pickled_state_is_refused(state):
    device = rd.EglDevice.__new__(rd.EglDevice)
    with pytest.raises((TypeError, ValueError)) as caught:
        device.__setstate__(state)
    assert isinstance(caught.value, rd.RendererError)
