"""The installed distribution's version, for `__version__` of the packages it holds."""

import importlib.metadata


def package_version(distribution="renderer_bindings"):
    try:
        return importlib.metadata.version(distribution)
    except importlib.metadata.PackageNotFoundError:  # run from a source tree that was never installed
        return "0+unknown"
