"""RF creditor references (ISO 11649) built on Finnish references.

>>> from kuvero import rf
>>> rf.is_valid('RF18 5390 0754 7034')
True
>>> rf.from_finnish('539007547034')
'RF18 5390 0754 7034'
>>> rf.to_finnish('RF34 1234 561')
'1234561'
"""
from . import _c, reference


def is_valid(number):
    """True when the RF check digits are right (capital RF, spaces anywhere)."""
    out = _c.ctypes.c_int(0)
    status = _c.lib.kuvero_rf_OnkoRFviiteOK(_c.utf8(number, "the reference"), _c.ctypes.byref(out), None)
    _c.raise_for(status, out.value)
    return out.value == 1


def from_finnish(number):
    """The RF reference of a Finnish reference, grouped in fours."""
    return reference.to_rf(number)


def to_finnish(number):
    """The Finnish reference inside; InvalidInput when its check digit is wrong."""
    return reference.to_finnish(number)


def format(number):
    """The reference in groups of four."""
    return reference.format(number)
