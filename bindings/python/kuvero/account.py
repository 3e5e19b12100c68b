"""Finnish bank account numbers: the plain form users type (123456-785) and the 14-digit
machine form (12345600000785) of bank files and barcodes.

>>> from kuvero import account
>>> account.machine('423456-781')
'42345670000081'
>>> account.plain('12345600000785')
'123456-785'
>>> account.is_valid('123456-786')
False
"""
from . import _c


def is_valid(number):
    """True for a valid Finnish account in plain or machine form."""
    return _c.boolean("kuvero_fe_TarkistaTili", _c.utf8(number, "the account"))


def machine(number):
    """The 14-digit machine form of an account; InvalidInput when it has none."""
    result = _c.text("kuvero_fe_konetili", _c.utf8(number, "the account"))
    if not result:
        raise _c.InvalidInput(_c.INVALID_ARGUMENT, 0, f"{number!r} has no machine form", 0, result)
    return result


def plain(number):
    """The plain form of a machine-form account; InvalidInput when it has none."""
    result = _c.text("kuvero_fe_selvatili", _c.utf8(number, "the account"))
    if not result:
        raise _c.InvalidInput(_c.INVALID_ARGUMENT, 0, f"{number!r} has no plain form", 0, result)
    return result
