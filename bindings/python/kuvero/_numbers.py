"""The verbs every number's module shares (compact, validate, is_valid, is_valid_many), over the
library's checks of numbers as typed (kuvero_number_check and kuvero_number_check_many).

The calls go through the compiled kuvero._fast when it is there, which reaches the library in a
few tens of nanoseconds and takes a whole list in one call; without it (a module copied
without its extension) the same calls go through ctypes, with the same answers."""
import ctypes
from typing import Iterable, List, Optional, Tuple

from . import _c
from ._c import InvalidChecksum, InvalidComponent, InvalidFormat, InvalidLength

# kuvero_number: the kinds of number.
IBAN, ACCOUNT, REFERENCE, RF, HETU, YTUNNUS, HETU_TEMPORARY, ALV, IBAN_REGISTRY = range(1, 10)

# kuvero_fault: what is wrong, as the exception that says it.
NONE, FORMAT, LENGTH, CHECKSUM, COMPONENT = range(5)
_EXCEPTIONS = {FORMAT: InvalidFormat, LENGTH: InvalidLength, CHECKSUM: InvalidChecksum, COMPONENT: InvalidComponent}


def _utf8(number: object) -> Optional[bytes]:
    """The UTF-8 of a number text; None for an object that is no number text (not a str, a NUL
    inside, a lone surrogate)."""
    if not isinstance(number, str) or "\0" in number:
        return None
    try:
        return number.encode("utf-8")
    except UnicodeEncodeError:
        return None


class _ThroughCtypes:
    """kuvero._fast's calls through ctypes."""

    @staticmethod
    def check(kind: int, number: object) -> Tuple[int, Optional[str]]:
        text = _utf8(number)
        if text is None:
            return FORMAT, None
        fault, compact = ctypes.c_int(0), ctypes.c_void_p()
        status = _c.lib.kuvero_number_check(kind, text, ctypes.byref(fault), ctypes.byref(compact))
        result = _c.take(compact)
        _c.raise_for(status)
        return fault.value, result

    @staticmethod
    def is_valid(kind: int, number: object) -> bool:
        text = _utf8(number)
        if text is None:
            return False
        fault = ctypes.c_int(0)
        _c.raise_for(_c.lib.kuvero_number_check(kind, text, ctypes.byref(fault), None))
        return fault.value == NONE

    @staticmethod
    def check_many(kind: int, numbers: Iterable[object]) -> List[int]:
        texts = [_utf8(n) for n in numbers]
        buffer = b"".join((t or b"") + b"\0" for t in texts)
        faults = (ctypes.c_ubyte * max(len(texts), 1))()
        _c.raise_for(_c.lib.kuvero_number_check_many(kind, buffer, len(buffer), faults, len(texts)))
        return [FORMAT if t is None else faults[i] for i, t in enumerate(texts)]

    @classmethod
    def is_valid_many(cls, kind: int, numbers: Iterable[object]) -> List[bool]:
        return [f == NONE for f in cls.check_many(kind, numbers)]


through_ctypes = _ThroughCtypes()

try:
    from . import _fast

    def _raise_status(status: int) -> None:
        _c.raise_for(status)
        raise _c.KuveroError(status, 0, "", 0)  # a status that is OK never gets here

    def _address(function: object) -> int:
        return ctypes.cast(function, ctypes.c_void_p).value

    _fast.bind(_address(_c.lib.kuvero_number_check), _address(_c.lib.kuvero_number_check_many),
               _address(_c.lib.kuvero_free), _raise_status)
    implementation = _fast
except ImportError:
    implementation = through_ctypes

is_valid = implementation.is_valid
is_valid_many = implementation.is_valid_many
check = implementation.check
check_many = implementation.check_many


def compact(kind: int, number: str) -> str:
    fault, result = check(kind, number)
    if result is None:
        raise InvalidFormat(f"a number is a str, not {type(number).__name__}" if not isinstance(number, str)
                            else "the text holds a character no number has")
    return result


def validate(kind: int, number: str) -> str:
    fault, result = check(kind, number)
    if fault != NONE:
        raise _EXCEPTIONS[fault]()
    return result
