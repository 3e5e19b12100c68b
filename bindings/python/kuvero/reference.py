"""Finnish payment references (viitenumero): digits whose last digit is the 7-3-1 check digit
of the rest.

>>> from kuvero import reference
>>> reference.check_digit('123456')
'1'
>>> reference.is_valid('1234561')
True
>>> reference.format('1234561')
'  12 34561'
>>> reference.to_rf('1234561')
'RF34 1234 561'
"""
from . import _c


def check_digit(base):
    """The check digit of a reference base ('' for an empty base)."""
    return _c.text("kuvero_fe_ViitteenTarkiste", _c.utf8(base, "the base"))


def is_valid(number):
    """True when the last character is the check digit of the rest. Spaces count as zeros, so
    compact a typed reference first; the family's programs take the empty text as valid."""
    return _c.boolean("kuvero_fe_OnkoViiteOK", _c.utf8(number, "the reference"))


def compact(number):
    return "".join(number.split(" "))


def format(number):
    """The reference spaced for printing: a Finnish one in fives from the right (in the
    20-place template), an RF one in fours."""
    return _c.text_and_back("kuvero_rf_ViiteRyhmina", _c.utf8(number, "the reference"))[0]


def to_rf(number):
    """The RF creditor reference of a Finnish reference, grouped in fours."""
    return _c.text_and_back("kuvero_rf_RFviiteFIviitteesta", _c.utf8(number, "the reference"))[0]


def to_finnish(number):
    """The Finnish reference of a reference of either kind; InvalidInput for an RF reference
    whose Finnish part fails its check digit."""
    result = _c.text("kuvero_rf_FIviitteena", _c.utf8(number, "the reference"))
    if result == "x":
        raise _c.InvalidInput(_c.INVALID_ARGUMENT, 0, f"{number!r} holds no valid Finnish reference", 0, result)
    return result
