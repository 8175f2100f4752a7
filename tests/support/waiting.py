"""Waiting for what must be seen: polled until it shows, with a deadline, never a fixed sleep."""

import time


def wait_for(condition, timeout, what="condition", seen=None, interval=0.05):
    """Polls until condition() gives something true and returns it; fails after timeout seconds.
    seen, when given, is a list whose last entry says what was seen instead."""
    deadline = time.monotonic() + timeout
    while True:
        result = condition()
        if result:
            return result
        if time.monotonic() > deadline:
            last = "" if seen is None else f"; last seen: {seen[-1] if seen else 'nothing'}"
            raise AssertionError(f"timed out after {timeout} s waiting for {what}{last}")
        time.sleep(interval)
