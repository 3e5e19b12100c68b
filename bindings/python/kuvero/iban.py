"""IBANs (International Bank Account Numbers): created from Finnish accounts, checked for any
country by the IBAN registry and by the check digits of the country's own account numbers,
printed in groups of four, and the bank behind a Finnish one.

>>> from kuvero import iban
>>> iban.create('123456-785')
'FI2112345600000785'
>>> iban.create('123456-785', grouped=True)
'FI21 1234 5600 0007 85'
>>> iban.validate('fi21 1234 5600 0007 85')
'FI2112345600000785'
>>> iban.is_valid('GB82 WEST 1234 5698 7654 32')
True
>>> iban.validate('GB82 1234 1234 5698 7654 32')   # digits where the registry has the bank's letters
Traceback (most recent call last):
    ...
kuvero.InvalidFormat: The number has an invalid format.
>>> iban.bic('FI21 1234 5600 0007 85')
'NDEAFIHH'
>>> iban.calc_check_digits('GB00 WEST 1234 5698 7654 32')
'82'
"""
from typing import Iterable, List, Optional

from . import _c, _numbers
from ._numbers import IBAN as _KIND, IBAN_REGISTRY as _REGISTRY, is_valid as _is_valid, is_valid_many as _is_valid_many


def _kind(check_country: bool) -> int:
    return _KIND if check_country else _REGISTRY


def compact(number: str) -> str:
    """The IBAN without spaces (and blanks around it), in capitals.

    >>> compact(' fi21 1234 5600 0007 85 ')
    'FI2112345600000785'
    """
    return _numbers.compact(_KIND, number)


def validate(number: str, check_country: bool = True) -> str:
    """The IBAN's compact form when it is valid by the IBAN registry: a country with IBANs
    (InvalidComponent), the country's length (InvalidLength), the BBAN's layout, with digits
    and letters where the registry has them (InvalidFormat), the mod-97 check digits, which
    ISO 13616 gives from 02 to 98 (InvalidChecksum), and with check_country the check digits
    of the account number inside, in the countries whose account numbers have them: Finland's
    account, Spain's D.C., Belgium's, France's RIB key, Italy's CIN, ... (InvalidChecksum).

    >>> validate('DE89 3704 0044 0532 0130 00')
    'DE89370400440532013000'
    >>> validate('XX89 3704 0044 0532 0130 00')
    Traceback (most recent call last):
        ...
    kuvero.InvalidComponent: One of the parts of the number is invalid or unknown.
    >>> validate('ES21 2100 0418 4502 0005 1331')   # the account's D.C. digits are wrong
    Traceback (most recent call last):
        ...
    kuvero.InvalidChecksum: The number's checksum or check digit is invalid.
    >>> validate('ES21 2100 0418 4502 0005 1331', check_country=False)
    'ES2121000418450200051331'
    """
    return _numbers.validate(_kind(check_country), number)


def is_valid(number: object, check_country: bool = True) -> bool:
    """True when validate() takes the number; False for anything else (None, bytes, "").

    >>> is_valid('FI21 1234 5600 0007 85'), is_valid('FI21 1234 5600 0007 86'), is_valid(None)
    (True, False, False)
    >>> is_valid('GB00 HLFX 1101 6111 4553 65')   # passes mod 97, but no IBAN has 00
    False
    """
    return _is_valid(_kind(check_country), number)


def is_valid_many(numbers: Iterable[object], check_country: bool = True) -> List[bool]:
    """is_valid() of each number, in one call of the library.

    >>> is_valid_many(['FI2112345600000785', 'FI2112345600000786', 42])
    [True, False, False]
    """
    return _is_valid_many(_kind(check_country), numbers)


def calc_check_digits(number: str) -> str:
    """The two check digits of the IBAN (ISO 7064 MOD 97-10), whatever check digits it is
    given with: the rest of it, then its country code and 00, read as a number with each
    letter as two digits (A = 10 ... Z = 35), leaves r modulo 97, and the check digits are
    98 - r. InvalidFormat for a character other than a letter or a digit.

    >>> calc_check_digits('BExx435411161155')
    '31'
    """
    text = compact(number)
    digits = []
    for c in text[4:] + text[:2] + "00":
        if "0" <= c <= "9":
            digits.append(c)
        elif "A" <= c <= "Z":
            digits.append(str(ord(c) - ord("A") + 10))
        else:
            raise _c.InvalidFormat(f"{c!r} is no character of an IBAN")
    return f"{98 - int(''.join(digits)) % 97:02d}"


def format(number: str) -> str:
    """The IBAN in groups of four, as it is printed.

    >>> format('fi2112345600000785')
    'FI21 1234 5600 0007 85'
    """
    return _c.text("kuvero_fe_ryhmittele", _c.utf8(compact(number), "the IBAN"), 4)


def create(account: str, grouped: bool = False) -> str:
    """The IBAN of a Finnish account number (plain or machine form); InvalidInput for an
    account that is not valid.

    >>> create('12345600000785')
    'FI2112345600000785'
    """
    result = _c.text("kuvero_fe_IBAN", _c.utf8(account, "the account"), 1 if grouped else 0)
    if not result:
        raise _c.InvalidInput(_c.INVALID_ARGUMENT, 0, f"{account!r} is not a valid Finnish account number", 0, result)
    return result


def checksum_ok(number: str) -> bool:
    """True when the text passes the mod-97 check alone (no country, length or layout rule),
    as the family's programs test an IBAN field.

    >>> checksum_ok('XX08 1234 5600 0007 85')
    True
    """
    return _c.boolean("kuvero_fe_TarkistaIBAN", _c.utf8(number, "the IBAN"))


def is_finnish(number: str) -> bool:
    """True for a valid Finnish IBAN.

    >>> is_finnish('FI21 1234 5600 0007 85'), is_finnish('DE89 3704 0044 0532 0130 00')
    (True, False)
    """
    return _c.boolean("kuvero_fe_onkoIBANFI", _c.utf8(number, "the IBAN"))


def account(number: str) -> str:
    """The plain-form account inside a Finnish IBAN; InvalidInput for any other text.

    >>> account('FI21 1234 5600 0007 85')
    '123456-785'
    """
    result = _c.text("kuvero_fe_suomitili", _c.utf8(number, "the IBAN"))
    if not result:
        raise _c.InvalidInput(_c.INVALID_ARGUMENT, 0, f"{number!r} is not a Finnish IBAN", 0, result)
    return result


_MODES = {"bic": 0, "name": 1, "short": 2}


def bic(number: str, what: str = "bic") -> Optional[str]:
    """The bank of a Finnish account or IBAN: its BIC, what='name' its name, what='short' its
    short name; None when the bank is not known or the account is not valid.

    >>> bic('FI21 1234 5600 0007 85', 'short')
    'NORDEA'
    """
    result = _c.text("kuvero_fe_BIC", _c.utf8(number, "the account"), _MODES[what])
    return result or None
