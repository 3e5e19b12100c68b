"""The Kuvero family's business library for Python.

One module per subject. The modules of numbers have the verbs of python-stdnum: compact(),
validate() (the compact form, or one of the exceptions below), is_valid() (True or False,
whatever it is given), is_valid_many() (many numbers in one call of the library) and format():

    kuvero.iban       IBANs: checked by the IBAN registry, created from a Finnish account, the bank's BIC
    kuvero.account    Finnish account numbers: machine form, plain form
    kuvero.reference  Finnish payment references: check digit, print, RF form
    kuvero.rf         RF creditor references (ISO 11649)
    kuvero.hetu       personal identity codes
    kuvero.ytunnus    business IDs
    kuvero.alv        Finnish VAT numbers (FI and the business ID's digits)
    kuvero.barcode    the bank barcode, EAN-13 and Code 39
    kuvero.bankday    banking days in Finland
    kuvero.calc       arithmetic typed into numeric fields
    kuvero.sepa       the ISO 20022 credit-transfer file

>>> import kuvero
>>> kuvero.hetu.validate('131052-308t')
'131052-308T'
>>> kuvero.ytunnus.is_valid_many(['0000001-9', '0000001-8'])
[True, False]
>>> try:
...     kuvero.iban.validate('FI21 1234 5600 0007 86')
... except kuvero.InvalidChecksum as e:
...     print(e)
The number's checksum or check digit is invalid.

Texts are str. A number that is not valid raises ValidationError (a ValueError) as one of its
kinds InvalidFormat, InvalidLength (an InvalidFormat), InvalidChecksum and InvalidComponent, as
python-stdnum's do. Input the library refuses raises ValidationError itself (its earlier name
InvalidInput still works), and InvalidPayment, a ValidationError, for a payment of the
credit-transfer file, naming its field. Every other call that does not succeed raises
KuveroError, the base of them all, with the family's error number and text. The functions
below set the per-process state the routines read; every thread sees it. Calls from many
threads are safe: the library runs them one at a time.
"""
import datetime as _datetime
import os as _os

from typing import Callable, Optional, Union

from . import _c
from ._c import (InvalidChecksum, InvalidComponent, InvalidFormat, InvalidInput, InvalidLength, InvalidPayment,
                 KuveroError, ValidationError)

#: The release of the C library the module runs with ("6.0").
__version__: str = _c.lib.kuvero_version().decode("ascii")

YES, NO, OK, CANCEL = 6, 7, 1, 2

_handlers: dict = {}

# What a path may be given as.
PathLike = Union[str, "_os.PathLike[str]"]


def set_program(code: str) -> None:
    """The calling program's two-letter code (gQWProjekti): "QP" and "QL" choose the prefixes
    and start values of the credit-transfer identifiers, "QK" the plain amount format.

    >>> set_program('QK'); calc.evaluate('=1000*1234,5'); reset()
    '1234500,00'
    """
    _c.call("kuvero_set_gQWProjekti", _c.utf8(code, "the program code"))


def set_company_folder(folder: PathLike) -> None:
    """The company's folder (gYrityksenHakemisto): its identifier counters and settings.

    >>> import tempfile
    >>> with tempfile.TemporaryDirectory() as folder:
    ...     set_company_folder(folder)
    ...     sepa.next_payment_id().rsplit('-', 1)[1]
    '1'
    >>> reset()
    """
    _c.call("kuvero_set_gYrityksenHakemisto", _c.utf8(str(folder), "the folder"))


def set_data_folder(folder: PathLike) -> None:
    """The data folder (gJuurenPolku), where the second message counter lives.

    >>> set_data_folder('.'); reset()
    """
    _c.call("kuvero_set_gJuurenPolku", _c.utf8(str(folder), "the folder"))


def set_sepa_utf8(on: bool) -> None:
    """Free texts of the credit-transfer file in UTF-8 (True) or in the plain form (False, the
    start value).

    >>> set_sepa_utf8(True); reset()
    """
    _c.call("kuvero_set_gSepaUtf8", b"ok" if on else b"")


def set_always_bic(on: bool) -> None:
    """Name the payee's bank in every payment (True), or only for foreign IBANs (False, the
    start value).

    >>> set_always_bic(True); reset()
    """
    _c.call("kuvero_set_gSepaAinaBIC", 1 if on else 0)


def set_new_century_signs(on: bool) -> None:
    """Accept the century signs of the 2023 identity-code reform.

    >>> hetu.is_valid('131052B308T')
    False
    >>> set_new_century_signs(True); hetu.is_valid('131052B308T'); reset()
    True
    """
    _c.call("kuvero_set_UudetVuosisatamerkit", 1 if on else 0)


def set_currency(currency: str) -> None:
    """The program's currency: "mk" makes the older bank barcode version 1.

    >>> set_currency('mk'); barcode.digits('123456-785', '1234561', 10, version=2)[0]; reset()
    '1'
    """
    _c.call("kuvero_set_gValuutta", _c.utf8(currency, "the currency"))


def set_clock(moment: Optional[Union[_datetime.date, _datetime.datetime]]) -> None:
    """Fixes the clock the routines read (a datetime or a date), or None for the system's.

    >>> import tempfile
    >>> with tempfile.TemporaryDirectory() as folder:
    ...     set_company_folder(folder)
    ...     set_clock(_datetime.date(2024, 8, 30))
    ...     sepa.next_message_id().split('-')[-2]
    '20240830000000'
    >>> reset()
    """
    if moment is None:
        _c.call("kuvero_use_system_clock")
        return
    if not isinstance(moment, _datetime.datetime):
        moment = _datetime.datetime(moment.year, moment.month, moment.day)
    _c.call("kuvero_set_clock", moment.year, moment.month, moment.day, moment.hour, moment.minute, moment.second)


def set_question_handler(handler: Optional[Callable[[str, str, int], object]]) -> None:
    """handler(prompt, title, buttons) answers a routine's question: True for Yes, False for
    No, or one of YES, NO, OK, CANCEL; None leaves it unanswered. A warning is shown to it too
    (its answer is then not used). None removes the handler.

    >>> set_question_handler(lambda prompt, title, buttons: True)
    >>> bankday.confirm('24.12.2024')
    True
    >>> reset()
    """
    if handler is None:
        _c.call("kuvero_set_question_handler", _c.QUESTION_FN(), None)
        _handlers.pop("question", None)
        return

    def answer(_context, prompt, title, buttons):
        try:
            a = handler(prompt.decode("utf-8"), title.decode("utf-8"), buttons)
        except Exception:  # an exception must not cross into C: no answer
            return 0
        if a is True:
            return YES
        if a is False:
            return NO
        return a if isinstance(a, int) else 0

    function = _c.QUESTION_FN(answer)
    _c.call("kuvero_set_question_handler", function, None)
    _handlers["question"] = function


def set_input_handler(handler: Optional[Callable[[str, str, str], Optional[str]]]) -> None:
    """handler(prompt, title, default) answers a routine's request for a text: a str, or None
    for Cancel (the empty answer). None removes the handler.

    >>> set_input_handler(lambda prompt, title, default: None); reset()
    """
    if handler is None:
        _c.call("kuvero_set_input_handler", _c.INPUT_FN(), None)
        _handlers.pop("input", None)
        return

    def answer(_context, prompt, title, default):
        try:
            a = handler(prompt.decode("utf-8"), title.decode("utf-8"), default.decode("utf-8"))
            return None if a is None else _c.lib.kuvero_strdup(_c.utf8(a))
        except Exception:  # an answer that cannot be given is no answer at all
            return None

    function = _c.INPUT_FN(answer)
    _c.call("kuvero_set_input_handler", function, None)
    _handlers["input"] = function


def reset() -> None:
    """Every setting back to its start value, the handlers removed, the system clock.

    >>> set_program('QK'); reset(); calc.evaluate('=1000*1234,5')
    '1 234 500,00'
    """
    _c.call("kuvero_reset")
    _handlers.clear()


from . import account, alv, bankday, barcode, calc, hetu, iban, reference, rf, sepa, ytunnus  # noqa: E402

__all__ = ["__version__", "KuveroError", "ValidationError", "InvalidFormat", "InvalidLength", "InvalidChecksum",
           "InvalidComponent", "InvalidInput", "InvalidPayment", "YES", "NO", "OK", "CANCEL", "set_program",
           "set_company_folder", "set_data_folder", "set_sepa_utf8", "set_always_bic", "set_new_century_signs",
           "set_currency", "set_clock", "set_question_handler", "set_input_handler", "reset", "account", "alv", "bankday",
           "barcode", "calc", "hetu", "iban", "reference", "rf", "sepa", "ytunnus"]
