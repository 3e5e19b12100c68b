"""Finnish business IDs (Y-tunnus, NNNNNNN-T).

>>> from kuvero import ytunnus
>>> ytunnus.validate('0000001-9')
'0000001-9'
>>> ytunnus.check('0000006-1')
'Y-tunnuksen tarkistusnumero 10 ei täsmää'
"""
from typing import Iterable, List

from . import _c, _numbers
from ._numbers import YTUNNUS as _KIND, is_valid as _is_valid, is_valid_many as _is_valid_many


def compact(number: str) -> str:
    """The business ID without spaces, with its hyphen (eight digits are taken without it).

    >>> compact('2077474 0')
    '2077474-0'
    """
    return _numbers.compact(_KIND, number)


def validate(number: str) -> str:
    """The compact form of a valid business ID: 9 characters with the hyphen (InvalidLength),
    seven digits, the hyphen and a digit (InvalidFormat), and the check digit
    (InvalidChecksum).

    >>> validate('20774740')
    '2077474-0'
    >>> validate('2077474-1')
    Traceback (most recent call last):
        ...
    kuvero.InvalidChecksum: The number's checksum or check digit is invalid.
    """
    return _numbers.validate(_KIND, number)


def is_valid(number: object) -> bool:
    """True when validate() takes the business ID; False for anything else.

    >>> is_valid('0000001-9'), is_valid('0000001-8'), is_valid(19)
    (True, False, False)
    """
    return _is_valid(_KIND, number)


def is_valid_many(numbers: Iterable[object]) -> List[bool]:
    """is_valid() of each business ID, in one call of the library.

    >>> is_valid_many(['0000001-9', '1572860-0', '0000001-8'])
    [True, True, False]
    """
    return _is_valid_many(_KIND, numbers)


def format(number: str) -> str:
    """The business ID as it is printed, NNNNNNN-T.

    >>> format('20774740')
    '2077474-0'
    """
    return compact(number)


def check(number: str) -> str:
    """What is wrong with the business ID as the family's screens say it ('' when it is valid).

    >>> check('0000001-9')
    ''
    """
    return _c.text("kuvero_fe_YtunnuksenTarkistus", _c.utf8(number, "the business ID"))
