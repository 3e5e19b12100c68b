"""Finnish VAT numbers (arvonlisäverotunniste, ALV-numero): FI and the eight digits of the
business ID without its hyphen, the last its check digit.

>>> from kuvero import alv
>>> alv.validate('FI 2077474-0')
'20774740'
>>> alv.format('20774740')
'FI20774740'
"""
from typing import Iterable, List

from . import _numbers
from ._numbers import ALV as _KIND, is_valid as _is_valid, is_valid_many as _is_valid_many


def compact(number: str) -> str:
    """The eight digits: without FI in front, spaces and hyphens, in capitals.

    >>> compact('fi 2077474-0')
    '20774740'
    """
    return _numbers.compact(_KIND, number)


def validate(number: str) -> str:
    """The compact form of a valid VAT number: digits only after FI (InvalidFormat), eight of
    them (InvalidLength), and the business ID's check digit last (InvalidChecksum).

    >>> validate('FI20774740')
    '20774740'
    >>> validate('FI20774741')
    Traceback (most recent call last):
        ...
    kuvero.InvalidChecksum: The number's checksum or check digit is invalid.
    """
    return _numbers.validate(_KIND, number)


def is_valid(number: object) -> bool:
    """True when validate() takes the number; False for anything else.

    >>> is_valid('FI20774740'), is_valid('SE20774740'), is_valid(None)
    (True, False, False)
    """
    return _is_valid(_KIND, number)


def is_valid_many(numbers: Iterable[object]) -> List[bool]:
    """is_valid() of each number, in one call of the library.

    >>> is_valid_many(['FI20774740', '2077474-0', 'FI2077474'])
    [True, True, False]
    """
    return _is_valid_many(_KIND, numbers)


def format(number: str) -> str:
    """The VAT number as it is written on an invoice: FI and the eight digits.

    >>> format('2077474-0')
    'FI20774740'
    """
    return "FI" + compact(number)
