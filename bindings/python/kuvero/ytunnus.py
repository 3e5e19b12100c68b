"""Finnish business IDs (Y-tunnus, NNNNNNN-T).

>>> from kuvero import ytunnus
>>> ytunnus.is_valid('0000001-9')
True
>>> ytunnus.check('0000006-1')
'Y-tunnuksen tarkistusnumero 10 ei täsmää'
"""
from . import _c


def check(number):
    """What is wrong with the business ID ('' when it is valid)."""
    return _c.text("kuvero_fe_YtunnuksenTarkistus", _c.utf8(number, "the business ID"))


def is_valid(number):
    return check(number) == ""
