# Set-up commands for a fresh machine (Debian/Ubuntu). Each target installs
# what it needs: Debian packages when missing, Python packages into .venv.
#
#   make test      build, install and run the test suite (GLFW tests under Xvfb), after
#                  `make lint` and `make cpptest`
#   make cpptest   build the libraries with the strict warning set and -Werror in build/cpp,
#                  and run their C++ tests (tests/cpp) through ctest
#   make lint      ruff (check and format) over the Python, clang-format over the C++
#   make demo      build, install and run the headless demo
#   make bench     build, install and time the hot paths beside moderngl, PyOpenGL and
#                  the binding and C floors (bench/run.py; not part of the tests)
#   make sanitize  build with ASan and UBSan and run the test suite on that build

PYTHON ?= $(shell command -v python3.11 || command -v python3)
VENV   := .venv
PY     := $(VENV)/bin/python
SUDO   := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

APT_PACKAGES := g++ cmake ninja-build pkg-config ccache \
	libglfw3-dev libspdlog-dev libfmt-dev libegl-dev libgl-dev libegl1 libgl1-mesa-dri \
	libpng-dev libturbojpeg0-dev xvfb xauth xdotool catch2 clang-format
BUILD_REQUIREMENTS := "scikit-build-core>=0.10" "pybind11>=2.13,<2.14" "glad2>=2.0.6,<3" ninja
BENCH_REQUIREMENTS := moderngl "PyOpenGL>=3.1.7" PyOpenGL-accelerate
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
CPP_SOURCES := $(wildcard include/*/*.hpp src/*/*.cpp src/*/*.hpp bindings/*.cpp bindings/*.hpp zentrova/*.cpp \
	tests/cpp/*.cpp tests/support/*.cpp bench/*.cpp bench/floor/*.cpp fuzz/*.cpp)
# Sources other branches are rewriting, formatted once they have landed.
RUFF_PENDING := tests/api_fuzz.py
CLANG_FORMAT_PENDING := src/renderer/gl_context.cpp src/renderer/gl_name.cpp src/renderer/window.cpp \
	src/renderer/egl_window_backend.cpp src/renderer/glfw_window_backend.cpp src/renderer/image_decoder.cpp \
	src/renderer/program.cpp bindings/window.cpp bindings/fast_method.hpp

.PHONY: test cpptest lint demo bench sanitize install system-deps venv clean

test: lint cpptest install
	xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" $(PY) -m pytest tests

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
	$(PY) -m ruff check --extend-exclude "$(RUFF_PENDING)" .
	$(PY) -m ruff format --check --extend-exclude "$(RUFF_PENDING)" .
	clang-format --dry-run --Werror $(filter-out $(CLANG_FORMAT_PENDING),$(CPP_SOURCES))

demo: install
	$(PY) examples/headless_demo.py

# The floor module (bench/floor) is built beside the installed package, never into it.
bench: install
	$(PY) -m pip install --quiet $(BENCH_REQUIREMENTS)
	cmake -S . -B $(BENCH_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DRENDERER_BUILD_BENCH=ON \
		-DPython_EXECUTABLE=$(abspath $(PY)) -Dpybind11_DIR="$$($(PY) -m pybind11 --cmakedir)"
	cmake --build $(BENCH_BUILD) --target bench_floor
	$(PY) bench/run.py --floor $(BENCH_BUILD)/bench/floor

sanitize: system-deps venv
	$(PY) -m pip install --quiet --upgrade pip
	$(PY) -m pip install --quiet $(BUILD_REQUIREMENTS) $$($(PY) -c '$(READ_REQUIREMENTS)')
	PYTHON=$(CURDIR)/$(PY) scripts/sanitize.sh

install: system-deps venv
	$(PY) -m pip install --quiet --upgrade pip
	$(PY) -m pip install --quiet $(BUILD_REQUIREMENTS)
	$(PY) -m pip install --quiet --no-build-isolation \
		--config-settings=cmake.define.RENDERER_BUILD_TEST_SUPPORT=ON ".[test,lint]"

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
