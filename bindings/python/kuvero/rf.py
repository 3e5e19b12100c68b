"""RF creditor references (ISO 11649) built on Finnish references.

>>> from kuvero import rf
>>> rf.validate('RF18 5390 0754 7034')
'RF18539007547034'
>>> rf.from_finnish('539007547034')
'RF18 5390 0754 7034'
>>> rf.to_finnish('RF34 1234 561')
'1234561'
"""
from typing import Iterable, List

from . import _numbers, reference
from ._numbers import RF as _KIND, is_valid as _is_valid, is_valid_many as _is_valid_many


def compact(number: str) -> str:
    """The reference without spaces, in capitals.

    >>> compact('rf18 5390 0754 7034')
    'RF18539007547034'
    """
    return _numbers.compact(_KIND, number)


def validate(number: str) -> str:
    """The compact form of a valid RF reference: 5 to 25 characters (InvalidLength), RF, two
    check digits and capitals or digits (InvalidFormat), and the mod-97 check
    (InvalidChecksum).

    >>> validate('RF45 ABC')
    'RF45ABC'
    >>> validate('RF19 5390 0754 7034')
    Traceback (most recent call last):
        ...
    kuvero.InvalidChecksum: The number's checksum or check digit is invalid.
    """
    return _numbers.validate(_KIND, number)


def is_valid(number: object) -> bool:
    """True when the RF check digits are right (spaces anywhere, letters in either case);
    False for anything else.

    >>> is_valid('RF18 5390 0754 7034'), is_valid('RF18 5390 0754 7035'), is_valid(b'RF45ABC')
    (True, False, False)
    """
    return _is_valid(_KIND, number)


def is_valid_many(numbers: Iterable[object]) -> List[bool]:
    """is_valid() of each reference, in one call of the library.

    >>> is_valid_many(['RF18539007547034', 'RF45ABC', 'RF45ABD'])
    [True, True, False]
    """
    return _is_valid_many(_KIND, numbers)


def from_finnish(number: str) -> str:
    """The RF reference of a Finnish reference, grouped in fours.

    >>> from_finnish('1234561')
    'RF34 1234 561'
    """
    return reference.to_rf(number)


def to_finnish(number: str) -> str:
    """The Finnish reference inside; InvalidInput when its check digit is wrong.

    >>> to_finnish('RF341234561')
    '1234561'
    """
    return reference.to_finnish(number)


def format(number: str) -> str:
    """The reference in groups of four.

    >>> format('rf18539007547034')
    'RF18 5390 0754 7034'
    """
    return reference.format(compact(number))
