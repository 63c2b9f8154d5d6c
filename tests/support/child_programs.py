"""Programs and preludes for child interpreters (run through conftest's run_python) that several test files use."""

import textwrap

# Evaluates each expression given on the command line and prints one JSON line per expression: what it raised,
# with the message, or None.
EVALUATE_EACH = textwrap.dedent(
    """
    import json, sys
    import renderer_bindings as rb
    for expression in sys.argv[1:]:
        try:
            eval(expression)
            print(json.dumps({"raised": None}), flush=True)
        except Exception as error:
            print(json.dumps({"raised": type(error).__name__, "message": str(error)}), flush=True)
    """
)

# Imports renderer_bindings with zentrova made unimportable.
ZENTROVA_BLOCKED = """
    import sys
    class Block:
        def find_spec(self, name, path=None, target=None):
            if name == "zentrova":
                raise ImportError("zentrova blocked for this test")
    sys.meta_path.insert(0, Block())
    import renderer_bindings as rb
"""
