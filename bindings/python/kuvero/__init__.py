"""The Kuvero family's business library for Python.

One module per subject, with the same small verbs throughout (is_valid, check, format, ...):

    kuvero.iban       IBANs: create from a Finnish account, validate, format, the bank's BIC
    kuvero.account    Finnish account numbers: machine form, plain form, validate
    kuvero.reference  Finnish payment references: check digit, validate, print, RF form
    kuvero.rf         RF creditor references (ISO 11649)
    kuvero.hetu       personal identity codes
    kuvero.ytunnus    business IDs
    kuvero.barcode    the bank barcode, EAN-13 and Code 39
    kuvero.bankday    banking days in Finland
    kuvero.calc       arithmetic typed into numeric fields
    kuvero.sepa       the ISO 20022 credit-transfer file

Texts are str. A call that does not succeed raises KuveroError (InvalidInput, also a
ValueError, for input that is refused or not valid; InvalidPayment, an InvalidInput, for a
payment of the credit-transfer file, naming its field), with the family's error number and
text. The functions below set the per-process state the routines read; every thread sees it.
Calls from many threads are safe: the library runs them one at a time.
"""
import datetime as _datetime

from . import _c
from ._c import InvalidInput, InvalidPayment, KuveroError

YES, NO, OK, CANCEL = 6, 7, 1, 2

_handlers = {}


def set_program(code):
    """The calling program's two-letter code (gQWProjekti): "QP" and "QL" choose the prefixes
    and start values of the credit-transfer identifiers, "QK" the plain amount format."""
    _c.call("kuvero_set_gQWProjekti", _c.utf8(code, "the program code"))


def set_company_folder(folder):
    """The company's folder (gYrityksenHakemisto): its identifier counters and settings."""
    _c.call("kuvero_set_gYrityksenHakemisto", _c.utf8(str(folder), "the folder"))


def set_data_folder(folder):
    """The data folder (gJuurenPolku), where the second message counter lives."""
    _c.call("kuvero_set_gJuurenPolku", _c.utf8(str(folder), "the folder"))


def set_sepa_utf8(on):
    """Free texts of the credit-transfer file in UTF-8 (True) or in the plain form (False, the
    start value)."""
    _c.call("kuvero_set_gSepaUtf8", b"ok" if on else b"")


def set_always_bic(on):
    """Name the payee's bank in every payment (True), or only for foreign IBANs (False, the
    start value)."""
    _c.call("kuvero_set_gSepaAinaBIC", 1 if on else 0)


def set_new_century_signs(on):
    """Accept the century signs of the 2023 identity-code reform."""
    _c.call("kuvero_set_UudetVuosisatamerkit", 1 if on else 0)


def set_currency(currency):
    """The program's currency: "mk" makes the older bank barcode version 1."""
    _c.call("kuvero_set_gValuutta", _c.utf8(currency, "the currency"))


def set_clock(moment):
    """Fixes the clock the routines read (a datetime or a date), or None for the system's."""
    if moment is None:
        _c.call("kuvero_use_system_clock")
        return
    if not isinstance(moment, _datetime.datetime):
        moment = _datetime.datetime(moment.year, moment.month, moment.day)
    _c.call("kuvero_set_clock", moment.year, moment.month, moment.day, moment.hour, moment.minute, moment.second)


def set_question_handler(handler):
    """handler(prompt, title, buttons) answers a routine's question: True for Yes, False for
    No, or one of YES, NO, OK, CANCEL; None leaves it unanswered. A warning is shown to it too
    (its answer is then not used). None removes the handler."""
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


def set_input_handler(handler):
    """handler(prompt, title, default) answers a routine's request for a text: a str, or None
    for Cancel (the empty answer). None removes the handler."""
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


def reset():
    """Every setting back to its start value, the handlers removed, the system clock."""
    _c.call("kuvero_reset")
    _handlers.clear()


from . import account, bankday, barcode, calc, hetu, iban, reference, rf, sepa, ytunnus  # noqa: E402

__all__ = ["KuveroError", "InvalidInput", "InvalidPayment", "YES", "NO", "OK", "CANCEL", "set_program",
           "set_company_folder", "set_data_folder", "set_sepa_utf8", "set_always_bic", "set_new_century_signs",
           "set_currency", "set_clock", "set_question_handler", "set_input_handler", "reset", "account", "bankday",
           "barcode", "calc", "hetu", "iban", "reference", "rf", "sepa", "ytunnus"]
