"""Finnish personal identity codes (henkilötunnus, PPKKVVXNNNY).

>>> from kuvero import hetu
>>> hetu.validate(' 131052-308t ')
'131052-308T'
>>> hetu.validate('010101a900r', allow_temporary=True)
'010101A900R'
>>> hetu.check('010101a900R').splitlines()[1]
'Henkilötunnuksessa käytettävien kirjainten on oltava suuraakkosia.'
>>> hetu.complete('010101A900')
'010101A900R'
"""
from typing import Iterable, List, Tuple

from . import _c, _numbers
from ._numbers import HETU as _KIND, HETU_TEMPORARY as _TEMPORARY, is_valid as _is_valid, is_valid_many as _is_valid_many


def _kind(allow_temporary: bool) -> int:
    return _TEMPORARY if allow_temporary else _KIND


def compact(number: str) -> str:
    """The code without spaces, in capitals.

    >>> compact('131052-308t ')
    '131052-308T'
    """
    return _numbers.compact(_KIND, number)


def validate(number: str, allow_temporary: bool = False) -> str:
    """The compact form of a valid identity code: 11 characters (InvalidLength), digits, a
    century sign (-, + or A; with kuvero.set_new_century_signs the 2023 reform's too) and a
    check character where they belong (InvalidFormat), a birth date that exists and an
    individual number that is given to people, 002 to 899 (InvalidComponent; the temporary
    numbers 900 to 999 too with allow_temporary), and the check character of the rest
    (InvalidChecksum).

    >>> validate('131052-308T')
    '131052-308T'
    >>> validate('310252-308T')
    Traceback (most recent call last):
        ...
    kuvero.InvalidComponent: One of the parts of the number is invalid or unknown.
    >>> validate('131052-000V')   # 000 and 001 are never given
    Traceback (most recent call last):
        ...
    kuvero.InvalidComponent: One of the parts of the number is invalid or unknown.
    """
    return _numbers.validate(_kind(allow_temporary), number)


def is_valid(number: object, allow_temporary: bool = False) -> bool:
    """True when validate() takes the code; False for anything else.

    >>> is_valid('131052-308T'), is_valid('131052-308U'), is_valid('')
    (True, False, False)
    >>> is_valid('010101A900R'), is_valid('010101A900R', allow_temporary=True)
    (False, True)
    """
    return _is_valid(_kind(allow_temporary), number)


def is_valid_many(numbers: Iterable[object], allow_temporary: bool = False) -> List[bool]:
    """is_valid() of each code, in one call of the library.

    >>> is_valid_many(['010101A900R', '131052-308T', None], allow_temporary=True)
    [True, True, False]
    """
    return _is_valid_many(_kind(allow_temporary), numbers)


def format(number: str) -> str:
    """The code as it is printed: its compact form.

    >>> format('131052-308t')
    '131052-308T'
    """
    return compact(number)


def check(code: str, strict: bool = False) -> str:
    """What is wrong with the code, as the family's screens say it ('' when it is valid). A
    9-character text is judged as a business ID unless strict.

    >>> check('010101A900R')
    ''
    """
    return _c.text("kuvero_fe_HetunTarkistus", _c.utf8(code, "the code"), 1 if strict else 0)


def complete(first10: str) -> str:
    """The first ten characters of a code followed by its check character.

    >>> complete('131052-308')
    '131052-308T'
    """
    return _c.text("kuvero_fe_HetuLuoMalliTarkisteineen", _c.utf8(first10, "the code"))


def birth_date(code: str) -> str:
    """The birth-date digits PPKKVV of a natural person's code ('' for a business ID).

    >>> birth_date('010101A900R')
    '010101'
    """
    return _c.text("kuvero_fe_LuonnollisenHenkilonSyntymaAika", _c.utf8(code, "the code"))


def field_check(value: str, kind: str) -> Tuple[str, str]:
    """The check of a field by its kind ("HETU", "YTUNNUS", "ALITP", "IBAN", "BIC"): the
    message ('' when valid) and the value as the check leaves it.

    >>> field_check('0000001-90001', 'ALITP')
    ('', '0000001-9')
    """
    return _c.text_and_back("kuvero_fe_HetunYnAlitpnTarkistus", _c.utf8(value, "the value"), _c.utf8(kind, "the kind"))
