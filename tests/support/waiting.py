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


def stays(condition, seconds, what="condition", looks=5, interval=0.05):
    """Looks again and again, for seconds at least and at least looks times, that condition()
    still holds, and fails at the first look where it does not: for what must stay as it is.
    A loaded machine makes the looks fewer a second, never fewer in all."""
    deadline = time.monotonic() + seconds
    count = 0
    while count < looks or time.monotonic() < deadline:
        if not condition():
            raise AssertionError(f"{what} did not stay, at look {count + 1}")
        count += 1
        time.sleep(interval)
    return count


def changes(look, timeout, what="a change", same=lambda a, b: a == b):
    """Looks once, then until a look is not the same as the first; returns that later look."""
    first = look()

    def changed():
        now = look()
        return now if not same(now, first) else None

    return wait_for(changed, timeout, what=what)
