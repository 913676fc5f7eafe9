"""Shared pytest setup: tests/python is importable, so `from figuras import ...`
works from any test file whatever the rootdir or import mode."""

import os
import sys

AQUI = os.path.dirname(os.path.abspath(__file__))
if AQUI not in sys.path:
    sys.path.insert(0, AQUI)


def pytest_report_header(config):
    """Which tipomorfo the run tests: the scripts check that it is the
    installed wheel, not a build lying in the source tree."""
    import tipomorfo
    return f"tipomorfo: {tipomorfo.__file__}"
