"""Arithmetic typed into a numeric field.

>>> from kuvero import calc
>>> calc.evaluate('=12,50*3+4')
'41,50'
"""
from . import _c


def evaluate(expression: str) -> str:
    """The value of the calculation formatted as an amount, as the field shows it. A division
    by zero or an overflow raises KuveroError (error 11 or 6).

    >>> evaluate('=100/8')
    '12,50'
    """
    return _c.text_and_back("kuvero_MatemaattisestiLaskettuQk", _c.utf8(expression, "the expression"))[0]
