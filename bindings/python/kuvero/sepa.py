"""The ISO 20022 credit-transfer file that the family's programs send to the bank: pain.001.001.02, or
pain.001.001.09 (the SEPA rulebook's form since 2023) with CreditTransfer(..., pain="09").

>>> from kuvero import sepa
>>> payer = sepa.Debtor(date='30.8.2024', iban='FI21 1234 5600 0007 85', bic='NDEAFIHH',
...                     bank_party_id='0123456789')
>>> with sepa.CreditTransfer(initiator='Yritys Oy', initiator_id='0123456789') as f:
...     f.payment(payer, sepa.Payment(12.5, 'Matti Meikäläinen', 'FI13 5000 1520 0000 81',
...                                   reference='RF18 5390 0754 7034'))
...     with f.domestic_batch(payer) as batch:
...         batch.add(sepa.Payment(100, 'Verohallinto', 'FI21 1234 5600 0007 85', reference='1234561'))
...     data = f.finish()                                     # doctest: +SKIP

The payments are checked as they are added, by the same checks as the kuvero tool's rows: one
that the bank's schema or a bank would refuse raises InvalidPayment (a ValueError), which names
the field and the reason. The file is made by finish(): every identifier it needs is drawn from
the company's counters at once (kuvero.set_company_folder), and a file is written only whole. The settings that shape it (kuvero.set_sepa_utf8, set_always_bic,
set_program, set_company_folder) are taken when the CreditTransfer is made; set_sepa_utf8 and
set_always_bic shape the pain.001.001.02 form only.

With pain="09" every block names its payer, so Debtor.name is required in every form; with
basic_characters=True too, every text is put into the rulebook's basic character set (a-z A-Z
0-9 / - ? : ( ) . , ' + and space: "Pörssi" as "Porssi"), and a text with a character that has no
counterpart there raises InvalidPayment naming its field.
"""
import ctypes
import dataclasses
import decimal
import numbers
import os
from typing import Optional, Union

from . import _c
from ._c import InvalidPayment


@dataclasses.dataclass
class Debtor:
    """The payer and the date of a block of payments. name is written in a SEPA batch only."""
    date: object  # a datetime.date or d.m.yyyy
    iban: str
    bic: str
    bank_party_id: str
    name: Optional[str] = None


@dataclasses.dataclass
class Payment:
    """One payment: a reference or a message, not both. tax_text goes with a reference in the
    domestic forms (a tax payment); street, town, country and personal_id in a SEPA batch."""
    amount: object  # euros: int, float or Decimal
    name: str
    iban: str
    bic: Optional[str] = None
    reference: Optional[str] = None
    message: Optional[str] = None
    tax_text: Optional[str] = None
    street: Optional[str] = None
    town: Optional[str] = None
    country: Optional[str] = None
    personal_id: Optional[str] = None


def _debtor(d):
    return _c.Debtor(_c.date_text(d.date, "the payment date"), _c.utf8(d.name, "the payer's name"),
                     _c.utf8(d.bank_party_id, "the payer's bank identifier"), _c.utf8(d.iban, "the payer's IBAN"),
                     _c.utf8(d.bic, "the payer's BIC"))


def _amount(value):
    # A number of any kind; the library checks its range and its cents.
    if isinstance(value, bool) or not isinstance(value, (numbers.Real, decimal.Decimal)):
        raise TypeError(f"the amount is a number (int, float or Decimal), not {type(value).__name__}")
    return float(value)


def _payment(p):
    return _c.Payment(_amount(p.amount), *(_c.utf8(getattr(p, f), f) for f in (
        "name", "iban", "bic", "reference", "message", "tax_text", "street", "town", "country", "personal_id")))


class _Batch:
    def __init__(self, owner: "CreditTransfer", add: str, end: str) -> None:
        self._owner, self._add, self._end = owner, add, end

    def add(self, payment: Payment) -> str:
        """Adds a payment; returns the payee's BIC as the file will name it ('' for none)."""
        return self._owner._add(self._add, payment)

    def __enter__(self) -> "_Batch":
        return self

    def __exit__(self, kind: object, value: object, traceback: object) -> None:
        if kind is None:
            _c.call(self._end, self._owner._handle())


class CreditTransfer:
    """A credit-transfer file being made. path None keeps it in memory: finish() returns its
    bytes either way.

    >>> import kuvero, tempfile
    >>> with tempfile.TemporaryDirectory() as company:
    ...     kuvero.set_company_folder(company)
    ...     payer = Debtor(date='30.8.2024', iban='FI21 1234 5600 0007 85', bic='NDEAFIHH',
    ...                    bank_party_id='0123456789')
    ...     with CreditTransfer(initiator='Yritys Oy', initiator_id='0123456789') as f:
    ...         f.payment(payer, Payment(12.5, 'Saaja', 'FI13 5000 1520 0000 81', reference='1234561'))
    ...         data = f.finish()
    ''
    >>> data.count(b'<CdtTrfTxInf>')
    1
    >>> kuvero.reset()
    """

    _PAIN = {"02": 2, "09": 9}  # kuvero_sepa_version

    def __init__(self, path: Union[str, "os.PathLike[str]", None] = None, initiator: str = "",
                 initiator_id: str = "", batch_booking: bool = True, pain: str = "02",
                 basic_characters: bool = False) -> None:
        """pain: "02" (pain.001.001.02, the default) or "09" (pain.001.001.09); basic_characters
        (pain "09" only): every text in the rulebook's basic character set."""
        self._h = ctypes.c_void_p()
        version = self._PAIN.get(pain) if isinstance(pain, str) else None
        if version is None:
            raise _c.InvalidInput(_c.INVALID_ARGUMENT, 5, f"pain: {pain!r} is no form of the file ('02' or '09')", 0)
        handle = ctypes.c_void_p()
        target = None if path is None else _c.utf8(os.fspath(path), "the path")
        _c.raise_for(_c.lib.kuvero_SEPA_Tilisiirto_Aloita(
            target, _c.utf8(initiator, "the initiating party"), _c.utf8(initiator_id, "the identifier"),
            b"true" if batch_booking else b"false", ctypes.byref(handle)))
        self._h = handle
        try:
            _c.call("kuvero_sepa_set_version", handle, version)
            if basic_characters:
                _c.call("kuvero_sepa_set_basic_characters", handle, 1)
        except BaseException:
            self.close()
            raise

    def _handle(self):
        if not self._h:
            raise _c.KuveroError(_c.WRONG_ORDER, 0, "the file is closed", 0)
        return self._h

    def _add(self, function, payment, *before):
        bic = ctypes.c_void_p()
        p = _payment(payment)
        status = getattr(_c.lib, function)(self._handle(), *before, ctypes.byref(p), ctypes.byref(bic))
        result = _c.take(bic)
        _c.raise_for(status, result)
        return result

    def payment(self, debtor: Debtor, payment: Payment) -> str:
        """One payment in a block of its own (the domestic form)."""
        d = _debtor(debtor)
        return self._add("kuvero_SEPA_Tilisiirto_KotimaanMaksu", payment, ctypes.byref(d))

    def domestic_batch(self, debtor: Debtor) -> _Batch:
        """A domestic batch: use it with `with`, add its payments with add()."""
        d = _debtor(debtor)
        _c.call("kuvero_SEPA_Tilisiirto_KotimaanMaksuAloitaEra", self._handle(), ctypes.byref(d))
        return _Batch(self, "kuvero_SEPA_Tilisiirto_KotimaanMaksu_YksiMaksu", "kuvero_SEPA_Tilisiirto_KotimaanMaksuLopetaEra")

    def sepa_batch(self, debtor: Debtor, salary: bool = False) -> _Batch:
        """A SEPA batch (salary marks salaries): use it with `with`, add its payments with add()."""
        d = _debtor(debtor)
        _c.call("kuvero_SEPA_Tilisiirto_SepaEraAloita", self._handle(), ctypes.byref(d), 1 if salary else 0)
        return _Batch(self, "kuvero_SEPA_Tilisiirto_SepaMaksu", "kuvero_SEPA_Tilisiirto_SepaEraLopeta")

    def finish(self) -> bytes:
        """Makes the file, writes it (when a path was given) and returns its bytes."""
        data, size = ctypes.c_void_p(), ctypes.c_size_t(0)
        status = _c.lib.kuvero_SEPA_Tilisiirto_Lopeta(self._handle(), ctypes.byref(data), ctypes.byref(size))
        result = _c.take_bytes(data, size.value)
        _c.raise_for(status)
        return result

    def close(self) -> None:
        """Frees the file; one not finished is discarded and draws nothing."""
        if self._h:
            _c.lib.kuvero_sepa_free(self._h)
            self._h = ctypes.c_void_p()

    def __enter__(self) -> "CreditTransfer":
        return self

    def __exit__(self, kind: object, value: object, traceback: object) -> None:
        self.close()

    def __del__(self):
        try:
            self.close()
        except Exception:  # the interpreter is ending and the library may be gone already
            pass


def next_message_id() -> str:
    """A new message identifier from the company's counter (see kuvero.set_clock for an
    example)."""
    return _c.text("kuvero_SEPA_Tilisiirto_VapaaMsgId")


def next_payment_id() -> str:
    """A new payment-information identifier from the company's counter (see
    kuvero.set_company_folder for an example)."""
    return _c.text("kuvero_SEPA_Tilisiirto_VapaaPmtInfId")


def join(first: Union[str, "os.PathLike[str]"], second: Union[str, "os.PathLike[str]"],
         output: Union[str, "os.PathLike[str]"]) -> None:
    """Joins the payments of two finished files under the first one's header into output."""
    _c.call("kuvero_SEPA_YhdisteleMaksutiedostot", _c.utf8(os.fspath(first)), _c.utf8(os.fspath(second)),
            _c.utf8(os.fspath(output)))
