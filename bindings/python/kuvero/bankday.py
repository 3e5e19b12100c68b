"""Banking days in Finland.

>>> from kuvero import bankday
>>> bankday.reason('21.6.2024')
'juhannusaatto'
>>> bankday.is_banking_day('2.5.2024')
True
"""
import datetime
from typing import Union

from . import _c

# A date as a date or d.m.yyyy.
Date = Union[datetime.date, str]


def reason(date: Date) -> str:
    """Why the date (a datetime.date or d.m.yyyy) is no banking day ('' for a banking day).

    >>> reason(datetime.date(2024, 12, 6))
    'itsenäisyyspäivä'
    """
    return _c.text("kuvero_SEPA_PankkipaivattomyydenSyy", _c.date_text(date))


def is_banking_day(date: Date) -> bool:
    """True for a banking day in Finland.

    >>> is_banking_day('1.5.2024'), is_banking_day('2.5.2024')
    (False, True)
    """
    return reason(date) == ""


def confirm(date: Date) -> bool:
    """True to pay on the date: at once for a banking day, otherwise the question handler's
    answer to the family's question (see kuvero.set_question_handler); KuveroError when no
    handler answers.

    >>> confirm('2.5.2024')
    True
    """
    return _c.boolean("kuvero_SEPA_PankkipaivallaJatketaanko", _c.date_text(date))
