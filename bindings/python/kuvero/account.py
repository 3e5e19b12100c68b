"""Finnish bank account numbers: the plain form users type (123456-785) and the 14-digit
machine form (12345600000785) of bank files and barcodes.

>>> from kuvero import account
>>> account.validate('423456-781')
'42345670000081'
>>> account.format('12345600000785')
'123456-785'
>>> account.is_valid('123456-786')
False
"""
from typing import Iterable, List

from . import _c, _numbers
from ._numbers import ACCOUNT as _KIND, is_valid as _is_valid, is_valid_many as _is_valid_many


def compact(number: str) -> str:
    """The machine form of the account when the text has one (valid or not), else the text
    without spaces.

    >>> compact('123456 - 785')
    '12345600000785'
    """
    return _numbers.compact(_KIND, number)


def validate(number: str) -> str:
    """The machine form of a valid account in plain or machine form: digits and a hyphen
    after the bank's six digits (InvalidFormat), 9 to 15 characters with the hyphen or 14
    without (InvalidLength), and the check digit (InvalidChecksum).

    >>> validate('123456-785')
    '12345600000785'
    >>> validate('1234567-85')
    Traceback (most recent call last):
        ...
    kuvero.InvalidFormat: The number has an invalid format.
    """
    return _numbers.validate(_KIND, number)


def is_valid(number: object) -> bool:
    """True for a valid Finnish account in plain or machine form; False for anything else.

    >>> is_valid('123456-785'), is_valid('12345600000785'), is_valid(''), is_valid(None)
    (True, True, False, False)
    """
    return _is_valid(_KIND, number)


def is_valid_many(numbers: Iterable[object]) -> List[bool]:
    """is_valid() of each number, in one call of the library.

    >>> is_valid_many(['123456-785', '123456-786'])
    [True, False]
    """
    return _is_valid_many(_KIND, numbers)


def format(number: str) -> str:
    """The plain form the account is printed in.

    >>> format('423456-781')
    '423456-781'
    """
    return plain(compact(number))


def machine(number: str) -> str:
    """The 14-digit machine form of an account; InvalidInput when it has none.

    >>> machine('423456-781')
    '42345670000081'
    """
    result = _c.text("kuvero_fe_konetili", _c.utf8(number, "the account"))
    if not result:
        raise _c.InvalidInput(_c.INVALID_ARGUMENT, 0, f"{number!r} has no machine form", 0, result)
    return result


def plain(number: str) -> str:
    """The plain form of a machine-form account; InvalidInput when it has none.

    >>> plain('42345670000081')
    '423456-781'
    """
    result = _c.text("kuvero_fe_selvatili", _c.utf8(number, "the account"))
    if not result:
        raise _c.InvalidInput(_c.INVALID_ARGUMENT, 0, f"{number!r} has no plain form", 0, result)
    return result
