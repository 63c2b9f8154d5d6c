# Set-up commands for a fresh machine (Debian/Ubuntu). Each target installs
# what it needs: Debian packages when missing, Python packages into .venv.
#
#   make test      build, install and run the test suite (GLFW tests under Xvfb)
#   make demo      build, install and run the headless demo
#   make bench     build, install and time the hot paths beside moderngl, PyOpenGL and
#                  the binding and C floors (bench/run.py), and batch rendering on 1 and 2
#                  Dask workers (bench/bench_batch.py); not part of the tests
#   make sanitize  build with ASan and UBSan and run the test suite on that build

PYTHON ?= $(shell command -v python3.11 || command -v python3)
VENV   := .venv
PY     := $(VENV)/bin/python
SUDO   := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

APT_PACKAGES := g++ cmake ninja-build pkg-config ccache \
	libglfw3-dev libspdlog-dev libfmt-dev libegl-dev libgl-dev libegl1 libgl1-mesa-dri \
	libpng-dev libturbojpeg0-dev xvfb xauth xdotool
BUILD_REQUIREMENTS := "scikit-build-core>=0.10" "pybind11>=2.13,<2.14" "glad2>=2.0.6,<3" ninja
BENCH_REQUIREMENTS := moderngl "PyOpenGL>=3.1.7" PyOpenGL-accelerate
BENCH_BUILD := build/bench

# The package's run-time and test requirements, as pyproject.toml lists them.
READ_REQUIREMENTS := import tomllib; p = tomllib.load(open("pyproject.toml", "rb"))["project"]; \
	print(" ".join(p["dependencies"] + p["optional-dependencies"]["test"]))

.PHONY: test demo bench sanitize install system-deps venv clean

test: install
	xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" $(PY) -m pytest tests

demo: install
	$(PY) examples/headless_demo.py

# The floor module (bench/floor) is built beside the installed package, never into it.
bench: install
	$(PY) -m pip install --quiet $(BENCH_REQUIREMENTS)
	cmake -S . -B $(BENCH_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DRENDERER_BUILD_BENCH=ON \
		-DPython_EXECUTABLE=$(abspath $(PY)) -Dpybind11_DIR="$$($(PY) -m pybind11 --cmakedir)"
	cmake --build $(BENCH_BUILD) --target bench_floor
	$(PY) bench/run.py --floor $(BENCH_BUILD)/bench/floor
	$(PY) bench/bench_batch.py

sanitize: system-deps venv
	$(PY) -m pip install --quiet --upgrade pip
	$(PY) -m pip install --quiet $(BUILD_REQUIREMENTS) $$($(PY) -c '$(READ_REQUIREMENTS)')
	PYTHON=$(CURDIR)/$(PY) scripts/sanitize.sh

install: system-deps venv
	$(PY) -m pip install --quiet --upgrade pip
	$(PY) -m pip install --quiet $(BUILD_REQUIREMENTS)
	$(PY) -m pip install --quiet --no-build-isolation \
		--config-settings=cmake.define.RENDERER_BUILD_TEST_SUPPORT=ON ".[test]"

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
	rm -rf build out $(VENV)
