"""IBANs: created from Finnish accounts, checked for any country, printed in groups of four,
and the bank behind a Finnish one.

>>> from kuvero import iban
>>> iban.create('123456-785')
'FI2112345600000785'
>>> iban.create('123456-785', grouped=True)
'FI21 1234 5600 0007 85'
>>> iban.is_valid('fi21 1234 5600 0007 85')
True
>>> iban.bic('FI21 1234 5600 0007 85')
'NDEAFIHH'
"""
from . import _c


def compact(number):
    """The IBAN without spaces, in capitals."""
    return "".join(number.split(" ")).upper()


def create(account, grouped=False):
    """The IBAN of a Finnish account number (plain or machine form); InvalidInput for an
    account that is not valid."""
    result = _c.text("kuvero_fe_IBAN", _c.utf8(account, "the account"), 1 if grouped else 0)
    if not result:
        raise _c.InvalidInput(_c.INVALID_ARGUMENT, 0, f"{account!r} is not a valid Finnish account number", 0, result)
    return result


def is_valid(number):
    """True for a complete IBAN of any country (spaces and case do not matter): the country's
    length, the mod-97 check digits, and for Finland a valid account inside."""
    return _c.boolean("kuvero_fe_OnkoTaydellinenIBAN", _c.utf8(compact(number), "the IBAN"))


def checksum_ok(number):
    """True when the text passes the mod-97 check alone (no country or length rule), as the
    family's programs test an IBAN field."""
    return _c.boolean("kuvero_fe_TarkistaIBAN", _c.utf8(number, "the IBAN"))


def is_finnish(number):
    """True for a valid Finnish IBAN."""
    return _c.boolean("kuvero_fe_onkoIBANFI", _c.utf8(number, "the IBAN"))


def account(number):
    """The plain-form account inside a Finnish IBAN; InvalidInput for any other text."""
    result = _c.text("kuvero_fe_suomitili", _c.utf8(number, "the IBAN"))
    if not result:
        raise _c.InvalidInput(_c.INVALID_ARGUMENT, 0, f"{number!r} is not a Finnish IBAN", 0, result)
    return result


def format(number):
    """The text without spaces in groups of four."""
    return _c.text("kuvero_fe_ryhmittele", _c.utf8(number, "the IBAN"), 4)


_MODES = {"bic": 0, "name": 1, "short": 2}


def bic(number, what="bic"):
    """The bank of a Finnish account or IBAN: its BIC, what='name' its name, what='short' its
    short name; None when the bank is not known or the account is not valid."""
    result = _c.text("kuvero_fe_BIC", _c.utf8(number, "the account"), _MODES[what])
    return result or None
