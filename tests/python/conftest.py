"""Shared pytest setup: tests/python is importable, so `from figuras import ...`
works from any test file whatever the rootdir or import mode."""

import os
import signal
import sys

AQUI = os.path.dirname(os.path.abspath(__file__))
if AQUI not in sys.path:
    sys.path.insert(0, AQUI)

# A run started in the background by a shell without job control inherits
# SIGINT ignored, and every process the tests start would inherit it too;
# the tests that interrupt a process need Ctrl+C to act as it does for a
# user. A handler (unlike "ignore") is reset to the default in a child.
if signal.getsignal(signal.SIGINT) is signal.SIG_IGN:
    signal.signal(signal.SIGINT, signal.default_int_handler)
# Likewise a run under nohup inherits SIGHUP ignored, and the tests that hang
# up on a player would see it live on. A handler that does nothing keeps the
# run itself immune to a hangup, as nohup wanted, while the children the tests
# start get the default disposition back.
if hasattr(signal, "SIGHUP") and signal.getsignal(signal.SIGHUP) is signal.SIG_IGN:
    signal.signal(signal.SIGHUP, lambda senal, marco: None)


def pytest_report_header(config):
    """Which tipomorfo the run tests: the scripts check that it is the
    installed wheel, not a build lying in the source tree."""
    import tipomorfo
    return f"tipomorfo: {tipomorfo.__file__}"
