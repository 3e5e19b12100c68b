"""Banking days in Finland.

>>> from kuvero import bankday
>>> bankday.reason('21.6.2024')
'juhannusaatto'
>>> bankday.is_banking_day('2.5.2024')
True
"""
from . import _c


def reason(date):
    """Why the date (a datetime.date or d.m.yyyy) is no banking day ('' for a banking day)."""
    return _c.text("kuvero_SEPA_PankkipaivattomyydenSyy", _c.date_text(date))


def is_banking_day(date):
    return reason(date) == ""


def confirm(date):
    """True to pay on the date: at once for a banking day, otherwise the question handler's
    answer to the family's question (see kuvero.set_question_handler)."""
    return _c.boolean("kuvero_SEPA_PankkipaivallaJatketaanko", _c.date_text(date))
