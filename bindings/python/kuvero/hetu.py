"""Finnish personal identity codes (henkilötunnus, PPKKVVXNNNY).

>>> from kuvero import hetu
>>> hetu.is_valid('010101A900R')
True
>>> hetu.check('010101a900R').splitlines()[1]
'Henkilötunnuksessa käytettävien kirjainten on oltava suuraakkosia.'
>>> hetu.complete('010101A900')
'010101A900R'
"""
from . import _c


def check(code, strict=False):
    """What is wrong with the code, as the family's screens say it ('' when it is valid). A
    9-character text is judged as a business ID unless strict."""
    return _c.text("kuvero_fe_HetunTarkistus", _c.utf8(code, "the code"), 1 if strict else 0)


def is_valid(code):
    """True for a complete, valid identity code."""
    return _c.boolean("kuvero_fe_OnkoHetuOK", _c.utf8(code, "the code"))


def complete(first10):
    """The first ten characters of a code followed by its check character."""
    return _c.text("kuvero_fe_HetuLuoMalliTarkisteineen", _c.utf8(first10, "the code"))


def birth_date(code):
    """The birth-date digits PPKKVV of a natural person's code ('' for a business ID)."""
    return _c.text("kuvero_fe_LuonnollisenHenkilonSyntymaAika", _c.utf8(code, "the code"))


def field_check(value, kind):
    """The check of a field by its kind ("HETU", "YTUNNUS", "ALITP", "IBAN", "BIC"): the
    message ('' when valid) and the value as the check leaves it."""
    return _c.text_and_back("kuvero_fe_HetunYnAlitpnTarkistus", _c.utf8(value, "the value"), _c.utf8(kind, "the kind"))
