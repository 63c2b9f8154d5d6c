# Set-up commands for a fresh machine (Debian/Ubuntu). Each target installs
# what it needs: Debian packages when missing, Python packages into .venv.
#
#   make test      build, install and run the test suite (GLFW tests under Xvfb), after
#                  `make lint` and `make cpptest`; pyrender goes into a venv of its own
#                  (.venv-pyrender) for the tests that compare renderer_scene with it
#   make test-fast the test suite without the tests marked slow, for development
#   make cpptest   build the libraries with the strict warning set and -Werror in build/cpp,
#                  and run their C++ tests (tests/cpp) through ctest
#   make lint      ruff (check and format) over the Python, clang-format over the C++
#   make demo      build, install and run the headless demo
#   make bench     build, install and time the hot paths beside moderngl, PyOpenGL and
#                  the binding and C floors (bench/run.py), GPU buffers and one multi-draw of
#                  1,000 objects beside C and moderngl (bench/bench_gpu_buffers.py), typed
#                  textures and single-channel readback beside moderngl (bench/bench_textures.py),
#                  the current-context check with and without Mesa's query
#                  (bench/bench_current_context.py), batch rendering on 1 and 2 Dask workers
#                  (bench/bench_batch.py), and a new user's tasks beside moderngl, in lines of code
#                  and bit-identical pictures (bench/parity/run.py); not part of the tests
#   make sanitize  build with ASan and UBSan and run the test suite on that build
#   make sanitize-thread  build the libraries and their C++ tests with ThreadSanitizer in build/tsan
#                  and run the tests (contexts, GL names and deletion queues used from several threads)
#   make docs      build, install and write the user guide (README, docs/guide/), the gallery of
#                  every example's picture and the HTML API reference to build/docs
#                  (the test suite builds it too, so it cannot go stale)
#   make wheel     build the sdist and a manylinux wheel (auditwheel) into dist/
#   make wheels    a manylinux wheel for each CPython 3.11 to 3.13 found (PATH, pyenv), each
#                  installed in fresh venvs of its interpreter (NumPy 2.x and 1.26) for the
#                  smoke tests and a headless frame, bit-identical across all of them
#   make sdist     the sdist alone, into dist/
#   make sdist-check  pip install the sdist (built from source) into a fresh venv of each
#                  CPython found and render a frame
#   make wheel-check  install that wheel into a minimal Debian 12 root file system
#                  (debootstrap, needs root and the Debian mirror) and render there; check
#                  every wheel's tag and that it loads without X11
#   make source-check  the README's `make demo` and `make test` in a fresh Debian 12 root file
#                  system with only git, make, sudo and python3 (root, network, long)

PYTHON ?= $(shell command -v python3.11 || command -v python3)
VENV   := .venv
PY     := $(VENV)/bin/python
# The NumPy 1 venv: the same build, installed from a wheel, runs the smoke tests.
NP1_VENV := .venv-np1
NP1_PY   := $(NP1_VENV)/bin/python
# pyrender, the peer renderer_scene is measured and checked against, in a venv of its own: its PyOpenGL pin
# conflicts with ours, so it never enters .venv. Tests that compare with it skip when this venv is absent.
PYRENDER_VENV := .venv-pyrender
PYRENDER_REQUIREMENTS := pyrender "trimesh>=4" "numpy>=1.26,<2"
# cp311 for CPython 3.11: the tag of the wheels this interpreter builds.
PYTHON_TAG = $(shell $(PY) -c 'import sys; print("cp%d%d" % sys.version_info[:2])')
SUDO   := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

APT_PACKAGES := python3-venv python3-dev g++ cmake ninja-build pkg-config ccache \
	libglfw3-dev libspdlog-dev libfmt-dev libegl-dev libgl-dev libegl1 libgl1-mesa-dri \
	libpng-dev libturbojpeg0-dev xvfb xauth xdotool catch2 clang-format
BUILD_REQUIREMENTS := "scikit-build-core>=0.10" "pybind11>=2.13,<2.14" "glad2>=2.0.6,<3" ninja
BENCH_REQUIREMENTS := moderngl "PyOpenGL>=3.1.7" PyOpenGL-accelerate
WHEEL_REQUIREMENTS := build auditwheel patchelf
# Development builds carry the test-only module; one setting for every
# development build keeps the build folder from being reconfigured.
DEV_SETTINGS := --config-settings=cmake.define.RENDERER_BUILD_TEST_SUPPORT=ON
BENCH_BUILD := build/bench
CPP_BUILD := build/cpp
# WERROR=OFF keeps the strict warning set but lets a build with warnings through.
WERROR ?= ON

# The package's run-time and test requirements, as pyproject.toml lists them.
READ_REQUIREMENTS := import tomllib; p = tomllib.load(open("pyproject.toml", "rb"))["project"]; \
	print(" ".join(p["dependencies"] + p["optional-dependencies"]["test"]))
READ_LINT_REQUIREMENTS := import tomllib; \
	print(" ".join(tomllib.load(open("pyproject.toml", "rb"))["project"]["optional-dependencies"]["lint"]))

# Our C++ sources (generated and third-party code excluded).
CPP_SOURCES := $(shell find include src bindings -name '*.[ch]pp') $(wildcard \
	tests/cpp/*.cpp tests/support/*.cpp bench/*.cpp bench/floor/*.cpp fuzz/*.cpp)

.PHONY: test test-fast cpptest lint demo bench pyrender-venv sanitize sanitize-thread docs install install-np1 wheel wheels sdist sdist-check wheel-check source-check debootstrap system-deps venv clean

test: lint cpptest install install-np1 pyrender-venv
	xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" $(PY) -m pytest tests
	xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" $(NP1_PY) -m pytest tests -m smoke

# While developing: the suite without the tests marked slow (CI runs `make test`).
test-fast: install
	xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" $(PY) -m pytest tests -m "not slow"

# The whole tree (libraries, modules, C++ tests) with the strict warning set.
cpptest: system-deps venv
	$(PY) -m pip install --quiet $(BUILD_REQUIREMENTS)
	cmake -S . -B $(CPP_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DRENDERER_BUILD_CPP_TESTS=ON \
		-DRENDERER_BUILD_TEST_SUPPORT=ON -DRENDERER_STRICT_WARNINGS=ON -DRENDERER_WARNINGS_AS_ERRORS=$(WERROR) \
		-DPython_EXECUTABLE=$(abspath $(PY)) -Dpybind11_DIR="$$($(PY) -m pybind11 --cmakedir)"
	cmake --build $(CPP_BUILD)
	ctest --test-dir $(CPP_BUILD) --output-on-failure

lint: system-deps venv
	$(PY) -m pip install --quiet $$($(PY) -c '$(READ_LINT_REQUIREMENTS)')
	$(PY) -m ruff check .
	$(PY) -m ruff format --check .
	clang-format --dry-run --Werror $(CPP_SOURCES)

demo: install
	$(PY) examples/headless_demo.py

docs: install
	$(PY) docs/build.py build/docs

# The floor module (bench/floor) is built beside the installed package, never into it.
bench: install pyrender-venv
	$(PY) -m pip install --quiet $(BENCH_REQUIREMENTS)
	cmake -S . -B $(BENCH_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DRENDERER_BUILD_BENCH=ON \
		-DPython_EXECUTABLE=$(abspath $(PY)) -Dpybind11_DIR="$$($(PY) -m pybind11 --cmakedir)"
	cmake --build $(BENCH_BUILD) --target bench_floor bench_gpu_floor
	$(PY) bench/run.py --floor $(BENCH_BUILD)/bench/floor
	$(PY) bench/bench_gpu_buffers.py --floor $(BENCH_BUILD)/bench/floor
	$(PY) bench/bench_current_context.py
	$(PY) bench/bench_batch.py
	$(PY) bench/bench_textures.py
	$(PY) bench/bench_region_reads.py
	$(PY) bench/bench_scene.py --pyrender $(PYRENDER_VENV)/bin/python
	-$(PY) bench/parity/run.py

pyrender-venv: venv
	[ -x $(PYRENDER_VENV)/bin/python ] || $(PYTHON) -m venv $(PYRENDER_VENV)
	$(PYRENDER_VENV)/bin/python -m pip install --quiet $(PYRENDER_REQUIREMENTS)

sanitize: system-deps venv
	$(PY) -m pip install --quiet --upgrade pip
	$(PY) -m pip install --quiet $(BUILD_REQUIREMENTS) $$($(PY) -c '$(READ_REQUIREMENTS)')
	PYTHON=$(CURDIR)/$(PY) scripts/sanitize.sh

sanitize-thread: system-deps venv
	$(PY) -m pip install --quiet $(BUILD_REQUIREMENTS)
	scripts/sanitize_thread.sh $(abspath $(PY))

install: system-deps venv
	$(PY) -m pip install --quiet --upgrade pip
	$(PY) -m pip install --quiet $(BUILD_REQUIREMENTS)
	$(PY) -m pip install --quiet --no-build-isolation $(DEV_SETTINGS) ".[test,lint]"

# The wheel comes from the build folder `install` just brought up to date.
install-np1: install
	[ -x $(NP1_PY) ] || $(PYTHON) -m venv $(NP1_VENV)
	rm -rf build/np1-wheel
	$(PY) -m pip wheel --quiet --no-build-isolation --no-deps $(DEV_SETTINGS) --wheel-dir build/np1-wheel .
	$(NP1_PY) -m pip install --quiet --upgrade pip
	$(NP1_PY) -m pip install --quiet "numpy>=1.26,<2" $$($(PY) -c '$(READ_REQUIREMENTS)')
	$(NP1_PY) -m pip install --quiet --force-reinstall --no-deps build/np1-wheel/renderer_bindings-*.whl

# The sdist, and the wheel repaired into the manylinux tag this glibc allows,
# with the non-system libraries it needs inside (renderer_bindings.libs/).
# Built without isolation from the build folder `install` uses, so only what
# changed is compiled; auditwheel finds patchelf on PATH.
wheel: sdist
	$(PY) -m pip install --quiet $(WHEEL_REQUIREMENTS)
	rm -rf build/wheelhouse
	rm -f dist/renderer_bindings-*-$(PYTHON_TAG)-$(PYTHON_TAG)-*.whl
	$(PY) -m pip wheel --quiet --no-build-isolation --no-deps --wheel-dir build/wheelhouse .
	PATH="$(CURDIR)/$(VENV)/bin:$$PATH" $(VENV)/bin/auditwheel repair --wheel-dir dist build/wheelhouse/renderer_bindings-*.whl
	$(VENV)/bin/auditwheel show dist/renderer_bindings-*-$(PYTHON_TAG)-$(PYTHON_TAG)-manylinux*.whl

# The sdist alone, into dist/ (as `make wheel` makes it). It is made from a copy
# of the files git tracks or would track (build/sdist-source): the build backend
# walks every folder of the tree it is given, build/ included, and build/ may
# hold whole root file systems with /proc and /sys mounted (make source-check).
sdist: system-deps venv
	$(PY) -m pip install --quiet --upgrade pip
	$(PY) -m pip install --quiet $(BUILD_REQUIREMENTS) build
	rm -rf build/sdist-source && mkdir -p build/sdist-source
	git ls-files -z --cached --others --exclude-standard | xargs -0 -r sh -c \
		'for f; do [ ! -e "$$f" ] || cp --parents -- "$$f" build/sdist-source; done' copy
	rm -f dist/renderer_bindings-*.tar.gz
	$(PY) -m build --sdist --no-isolation --outdir $(CURDIR)/dist build/sdist-source

# The sdist installed with pip (built from source) into a fresh venv of each
# CPython found, rendering a frame with each.
sdist-check: sdist
	scripts/sdist_check.sh

# A manylinux wheel for each CPython found (3.11 always, 3.12 and 3.13 where
# present: PATH, pyenv), each tested in fresh venvs of its interpreter (smoke
# tests with NumPy 2.x and 1.26, and one frame that must be bit-identical).
wheels: system-deps
	scripts/wheels.sh

# Checks every wheel in dist/ (`make wheels` for all interpreters); debootstrap
# makes the minimal root file system, installed here when missing.
wheel-check: wheel debootstrap
	PYTHON=$(CURDIR)/$(PY) scripts/wheel_check.sh

# The README's set-up commands on a fresh Debian 12 (debootstrap, needs root and
# the network): the committed HEAD, cloned into a root file system with only git,
# make, sudo and python3. Takes as long as a whole `make demo` and `make test`.
source-check: debootstrap
	scripts/source_check.sh

debootstrap:
	@command -v debootstrap >/dev/null 2>&1 || { echo "Installing Debian packages: debootstrap"; \
		$(SUDO) apt-get update -qq && \
		$(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends debootstrap; }

system-deps:
	@missing=$$(for p in $(APT_PACKAGES); do dpkg -s $$p >/dev/null 2>&1 || echo $$p; done); \
	if [ -n "$$missing" ]; then \
		echo "Installing Debian packages:" $$missing; \
		$(SUDO) apt-get update -qq && \
		$(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $$missing; \
	fi

venv: $(PY)

$(PY):
	$(PYTHON) -m venv $(VENV)

clean:
	rm -rf build out dist $(VENV) $(NP1_VENV)
