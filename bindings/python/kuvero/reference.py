"""Finnish payment references (viitenumero): digits whose last digit is the 7-3-1 check digit
of the rest.

>>> from kuvero import reference
>>> reference.check_digit('123456')
'1'
>>> reference.format('1234561')
'  12 34561'
>>> reference.validate('  12 34561')
'1234561'
>>> reference.to_rf('1234561')
'RF34 1234 561'
"""
from typing import Iterable, List

from . import _c, _numbers
from ._numbers import REFERENCE as _KIND, is_valid as _is_valid, is_valid_many as _is_valid_many


def compact(number: str) -> str:
    """The reference without the spaces it is printed with.

    >>> compact('  12 34561')
    '1234561'
    """
    return _numbers.compact(_KIND, number)


def validate(number: str) -> str:
    """The compact form of a valid Finnish reference, spaced as printed or not: digits only
    (InvalidFormat), 2 to 20 of them (InvalidLength), the last the check digit of the rest
    (InvalidChecksum).

    >>> validate('12 34561')
    '1234561'
    >>> validate('12 34562')
    Traceback (most recent call last):
        ...
    kuvero.InvalidChecksum: The number's checksum or check digit is invalid.
    """
    return _numbers.validate(_KIND, number)


def is_valid(number: object) -> bool:
    """True when validate() takes the reference; False for anything else, the empty text too
    (the family's own check, which takes "" as valid and a space as a 0, is kept by
    kuvero_fe_OnkoViiteOK in the C library).

    >>> is_valid(format('1234561')), is_valid(''), is_valid(1234561)
    (True, False, False)
    """
    return _is_valid(_KIND, number)


def is_valid_many(numbers: Iterable[object]) -> List[bool]:
    """is_valid() of each reference, in one call of the library.

    >>> is_valid_many(['1234561', '1234562', '  12 34561'])
    [True, False, True]
    """
    return _is_valid_many(_KIND, numbers)


def check_digit(base: str) -> str:
    """The check digit of a reference base ('' for an empty base).

    >>> check_digit('1234567890123456789')
    '4'
    """
    return _c.text("kuvero_fe_ViitteenTarkiste", _c.utf8(base, "the base"))


def format(number: str) -> str:
    """The reference spaced for printing: a Finnish one in fives from the right (in the
    20-place template), an RF one in fours.

    >>> format('12345678901234567894')
    '12345 67890 12345 67894'
    """
    return _c.text_and_back("kuvero_rf_ViiteRyhmina", _c.utf8(number, "the reference"))[0]


def to_rf(number: str) -> str:
    """The RF creditor reference of a Finnish reference, grouped in fours.

    >>> to_rf('12345678901234567894')
    'RF09 1234 5678 9012 3456 7894'
    """
    return _c.text_and_back("kuvero_rf_RFviiteFIviitteesta", _c.utf8(number, "the reference"))[0]


def to_finnish(number: str) -> str:
    """The Finnish reference of a reference of either kind; InvalidInput for an RF reference
    whose Finnish part fails its check digit.

    >>> to_finnish('RF34 1234 561')
    '1234561'
    """
    result = _c.text("kuvero_rf_FIviitteena", _c.utf8(number, "the reference"))
    if result == "x":
        raise _c.InvalidInput(_c.INVALID_ARGUMENT, 0, f"{number!r} holds no valid Finnish reference", 0, result)
    return result
