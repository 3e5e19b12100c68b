"""The Finnish bank barcode (pankkiviivakoodi), EAN-13 and Code 39.

>>> from kuvero import barcode
>>> barcode.digits('FI21 1234 5600 0007 85', 'RF34 1234 561', 1234.56, '15.3.2024')
'421123456000007850012345600000000000000001234561240315'
>>> len(barcode.pattern('FI21 1234 5600 0007 85', '1234561', 10, version=5))
332
>>> barcode.ean_check_digit('400638133393')
'1'
"""
import datetime
from decimal import Decimal
from typing import Optional, Union

from . import _c

# An amount in euros, and a due date as a date or d.m.yyyy.
Amount = Union[int, float, Decimal]
DueDate = Union[datetime.date, str, None]

# The Windows-1252 characters of the Code 128 character text, back to their bytes (the five
# bytes the code page leaves undefined stand for themselves).
_BYTE = {}
for _b in range(256):
    try:
        _BYTE[bytes([_b]).decode("cp1252")] = _b
    except UnicodeDecodeError:
        _BYTE[chr(_b)] = _b


def _amount(amount: Amount) -> float:
    return float(amount)


def _due(due_date: DueDate) -> Optional[bytes]:
    return _c.date_text(due_date if due_date is not None else "", "the due date")


def characters(account: str, reference: str, amount: Amount, due_date: DueDate = "", version: int = 4) -> str:
    """The barcode as its Code 128 character text (start C, 27 digit pairs, check, stop), for
    a barcode font. version 4: an IBAN and a Finnish reference (an RF reference is turned into
    one); 5: an IBAN and an RF reference (a Finnish one is turned into one); 2: a domestic
    account (1 with kuvero.set_currency('mk')). InvalidInput for an account that fails its
    check or a reference that the barcode cannot carry whole.

    >>> len(characters('FI21 1234 5600 0007 85', '1234561', 10))
    30
    """
    args = (_c.utf8(account, "the account"), _c.utf8(reference, "the reference"), _amount(amount), _due(due_date))
    if version == 4:
        result = _c.text("kuvero_fe_Pankkiviivakoodi4", *args)
    elif version == 5:
        result = _c.text("kuvero_fe_Pankkiviivakoodi5", *args, 1)
    elif version == 2:
        result = _c.text("kuvero_fe_Pankkiviivakoodi2", *args)
    else:
        raise ValueError("version is 4, 5 or 2")
    if not result:
        raise _c.InvalidInput(_c.INVALID_ARGUMENT, 0, f"the account {account!r} fails its check", 0, result)
    return result


def digits(account: str, reference: str, amount: Amount, due_date: DueDate = "", version: int = 4) -> str:
    """The barcode's 54 digits (the virtual barcode printed on invoices).

    >>> digits('FI21 1234 5600 0007 85', '1234561', 10, datetime.date(2024, 3, 15))[:17]
    '42112345600000785'
    """
    chars = characters(account, reference, amount, due_date, version)
    return "".join(f"{_BYTE[c] - 32:02d}" for c in chars[1:-2])


def pattern(account: str, reference: str, amount: Amount, due_date: DueDate = "", version: int = 4) -> str:
    """The barcode's 332 modules, "1" dark and "0" light.

    >>> pattern('FI21 1234 5600 0007 85', '1234561', 10)[:11]
    '11010011100'
    """
    return _c.text("kuvero_fe_Code128Kuvio", _c.utf8(characters(account, reference, amount, due_date, version)))


def ean_check_digit(body: str) -> str:
    """The EAN check digit of a 7-, 8-, 12- or 13-digit text ('' for other lengths).

    >>> ean_check_digit('6417182')
    '1'
    """
    return _c.text("kuvero_fe_EANTarkiste", _c.utf8(body, "the code"))


def ean_check(code: str) -> str:
    """What is wrong with an EAN-13 code ('' when it is valid).

    >>> ean_check('4006381333931')
    ''
    """
    return _c.text("kuvero_fe_EANKoodinVirhe", _c.utf8(code, "the code"))


def ean_is_valid(code: str) -> bool:
    """True for a valid EAN-13 code.

    >>> ean_is_valid('4006381333931'), ean_is_valid('4006381333932')
    (True, False)
    """
    return ean_check(code) == ""


def code39_pattern(text: str) -> str:
    """The Code 39 modules of *text*.

    >>> code39_pattern('A')[:12]
    '100101101101'
    """
    return _c.text("kuvero_fe_Code39Kuvio", _c.utf8(text))
