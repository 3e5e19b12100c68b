"""libkuvero.so through ctypes: the prototypes, and the one way every call's outcome comes back.

Every call hands its texts over as UTF-8 and takes the result's memory back at once; a status
other than KUVERO_OK becomes an exception that carries the family's error number and text."""
import ctypes
import os
import re


OK, REPORTED, WARNED, FAILED, INVALID_ARGUMENT, NO_MEMORY, WRONG_ORDER, UNANSWERED, NEEDS_WINDOW = range(9)



def status_text(status: int) -> str:
    """The library's own name of a status ("invalid argument"): kuvero_status_text, one table
    for C and Python."""
    return lib.kuvero_status_text(status).decode("utf-8")


class KuveroError(Exception):
    """A call that did not succeed. status is the library's status, number the family's error
    number (0 when there is none), text its text, site the number of the routine that
    reported it, and result what the routine gave after reporting or warning (None when it
    gave nothing)."""

    def __init__(self, status: int, number: int, text: str, site: int, result: object = None) -> None:
        super().__init__(f"{text or status_text(status)} (status {status}, error {number})")
        self.status, self.number, self.text, self.site, self.result = status, number, text, site, result


class ValidationError(KuveroError, ValueError):
    """A number that is not valid, or input the library refuses: the base of the kinds below,
    as python-stdnum's ValidationError is theirs (InvalidInput is its earlier name).

    The checks of numbers raise one of its kinds with the kind's message alone, as
    python-stdnum does (``raise InvalidChecksum()`` works too); input the library refuses
    raises it with the library's status and the family's error."""

    message = "The input is not valid."

    def __init__(self, *args: object) -> None:
        if args and type(args[0]) is int:  # the library's status, number, text, site[, result]
            super().__init__(*args)
            return
        text = str(args[0]) if args else self.message
        Exception.__init__(self, text)
        self.status, self.number, self.text, self.site, self.result = INVALID_ARGUMENT, 0, text, 0, None


InvalidInput = ValidationError


class InvalidFormat(ValidationError):
    """A character that does not belong where it stands, or a part missing."""

    message = "The number has an invalid format."


class InvalidChecksum(ValidationError):
    """A check digit or check character that does not match."""

    message = "The number's checksum or check digit is invalid."


class InvalidLength(InvalidFormat):
    """Too short or too long for its kind."""

    message = "The number has an invalid length."


class InvalidComponent(ValidationError):
    """A part that names what does not exist: a country without IBANs, a birth date that is no
    date."""

    message = "One of the parts of the number is invalid or unknown."


class InvalidPayment(ValidationError):
    """A payment or payer that the credit-transfer file refuses, as every door to it does:
    record is "payment" or "debtor", field the attribute that is wrong ("amount", "iban", ...)
    and reason why, in the words the kuvero tool uses too."""

    def __init__(self, status: int, number: int, text: str, site: int, record: str, field: str,
                 reason: str) -> None:
        super().__init__(status, number, text, site)
        self.record, self.field, self.reason = record, field, reason


# The exceptions are the package's own: kuvero.InvalidChecksum, not kuvero._c.InvalidChecksum.
for _exception in (KuveroError, ValidationError, InvalidFormat, InvalidChecksum, InvalidLength, InvalidComponent,
                   InvalidPayment):
    _exception.__module__ = "kuvero"

# The library names a refused field of a payment or payer first: "payment.amount: reason".
_FIELD = re.compile(r"(payment|debtor)\.(\w+): (.*)", re.S)


def _load() -> ctypes.CDLL:
    """libkuvero.so.1, looked for in this order: beside this module (the build tree, and a
    wheel built from it), where `cmake --install` put it relative to the module (_kirjasto),
    and by the dynamic linker's own search (an installed library, LD_LIBRARY_PATH)."""
    here = os.path.dirname(os.path.abspath(__file__))
    beside = os.path.join(here, _SONAME)
    if os.path.exists(beside):
        return ctypes.CDLL(beside)
    try:
        from . import _kirjasto
    except ImportError:
        _kirjasto = None
    if _kirjasto is not None:
        path = _kirjasto.POLKU
        if _kirjasto.SUHTEELLINEN:
            path = os.path.normpath(os.path.join(here, path))
        return ctypes.CDLL(path)
    try:
        return ctypes.CDLL(_SONAME)
    except OSError as e:
        raise ImportError(f"the kuvero module needs the C library {_SONAME}: none lies beside the module and the "
                          f"dynamic linker finds none ({e}); install the library or name its folder in "
                          "LD_LIBRARY_PATH") from e


_SONAME = "libkuvero.so.1"
lib = _load()

_T = ctypes.c_char_p          # a text in
_OUT = ctypes.POINTER(ctypes.c_void_p)  # a text out
_INT = ctypes.POINTER(ctypes.c_int)     # a number out
_i = ctypes.c_int
_d = ctypes.c_double

QUESTION_FN = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_char_p, ctypes.c_char_p, ctypes.c_int)
INPUT_FN = ctypes.CFUNCTYPE(ctypes.c_void_p, ctypes.c_void_p, ctypes.c_char_p, ctypes.c_char_p, ctypes.c_char_p)


class _Sized(ctypes.Structure):
    """A struct that begins with its own size, which the library reads to know its version."""

    def __init__(self, *args, **kwargs):
        super().__init__(ctypes.sizeof(self), *args, **kwargs)


class Debtor(_Sized):
    _fields_ = [("size", ctypes.c_size_t), ("date", _T), ("name", _T), ("bank_party_id", _T), ("iban", _T),
                ("bic", _T)]


class Payment(_Sized):
    _fields_ = [("size", ctypes.c_size_t), ("amount", _d), ("name", _T), ("iban", _T), ("bic", _T),
                ("reference", _T), ("message", _T), ("tax_text", _T), ("street", _T), ("town", _T), ("country", _T),
                ("personal_id", _T)]


_PROTOTYPES = {
    "kuvero_free": ([ctypes.c_void_p], None),
    "kuvero_strdup": ([_T], ctypes.c_void_p),
    "kuvero_error_number": ([], ctypes.c_int32),
    "kuvero_error_text": ([], ctypes.c_void_p),
    "kuvero_error_site": ([], ctypes.c_int32),
    "kuvero_set_gQWProjekti": ([_T], _i),
    "kuvero_set_gYrityksenHakemisto": ([_T], _i),
    "kuvero_set_gJuurenPolku": ([_T], _i),
    "kuvero_set_gSepaUtf8": ([_T], _i),
    "kuvero_set_gSepaAinaBIC": ([_i], _i),
    "kuvero_set_UudetVuosisatamerkit": ([_i], _i),
    "kuvero_set_gValuutta": ([_T], _i),
    "kuvero_set_clock": ([_i] * 6, _i),
    "kuvero_use_system_clock": ([], _i),
    "kuvero_set_question_handler": ([QUESTION_FN, ctypes.c_void_p], _i),
    "kuvero_set_input_handler": ([INPUT_FN, ctypes.c_void_p], _i),
    "kuvero_reset": ([], _i),
    "kuvero_fe_konetili": ([_T, _OUT], _i),
    "kuvero_fe_TarkistaTili": ([_T, _INT], _i),
    "kuvero_fe_selvatili": ([_T, _OUT], _i),
    "kuvero_fe_suomitili": ([_T, _OUT], _i),
    "kuvero_fe_IBAN": ([_T, _i, _OUT], _i),
    "kuvero_fe_TarkistaIBAN": ([_T, _INT], _i),
    "kuvero_fe_onkoIBANFI": ([_T, _INT], _i),
    "kuvero_fe_ryhmittele": ([_T, _i, _OUT], _i),
    "kuvero_fe_OnkoTaydellinenIBAN": ([_T, _INT], _i),
    "kuvero_fe_BIC": ([_T, _i, _OUT], _i),
    "kuvero_fe_ISOMaa": ([_T, _T, _OUT], _i),
    "kuvero_fe_ViitteenTarkiste": ([_T, _OUT], _i),
    "kuvero_fe_OnkoViiteOK": ([_T, _INT], _i),
    "kuvero_rf_RFviiteFIviitteesta": ([_T, _OUT, _OUT], _i),
    "kuvero_rf_OnkoRFviiteOK": ([_T, _INT, _OUT], _i),
    "kuvero_rf_FIviitteena": ([_T, _OUT], _i),
    "kuvero_rf_ViiteRyhmina": ([_T, _OUT, _OUT], _i),
    "kuvero_fe_HetunTarkistus": ([_T, _i, _OUT], _i),
    "kuvero_fe_HetunYnAlitpnTarkistus": ([_T, _T, _OUT, _OUT], _i),
    "kuvero_fe_OnkoHetuOK": ([_T, _INT], _i),
    "kuvero_fe_YtunnuksenTarkistus": ([_T, _OUT], _i),
    "kuvero_fe_HetuLuoMalliTarkisteineen": ([_T, _OUT], _i),
    "kuvero_fe_LuonnollisenHenkilonSyntymaAika": ([_T, _OUT], _i),
    "kuvero_fe_EANKoodinVirhe": ([_T, _OUT], _i),
    "kuvero_fe_EANTarkiste": ([_T, _OUT], _i),
    "kuvero_fe_Code39Kuvio": ([_T, _OUT], _i),
    "kuvero_fe_Code128Kuvio": ([_T, _OUT], _i),
    "kuvero_fe_Virtuaaliviivakoodi4": ([_T, _T, _d, _T, _OUT], _i),
    "kuvero_fe_Pankkiviivakoodi4": ([_T, _T, _d, _T, _OUT], _i),
    "kuvero_fe_Pankkiviivakoodi5": ([_T, _T, _d, _T, _i, _OUT], _i),
    "kuvero_fe_Pankkiviivakoodi2": ([_T, _T, _d, _T, _OUT], _i),
    "kuvero_SEPA_PankkipaivattomyydenSyy": ([_T, _OUT], _i),
    "kuvero_SEPA_PankkipaivallaJatketaanko": ([_T, _INT], _i),
    "kuvero_MatemaattisestiLaskettuQk": ([_T, _OUT, _OUT], _i),
    "kuvero_SEPA_Tilisiirto_VapaaMsgId": ([_OUT], _i),
    "kuvero_SEPA_Tilisiirto_VapaaPmtInfId": ([_OUT], _i),
    "kuvero_SEPA_YhdisteleMaksutiedostot": ([_T, _T, _T], _i),
    "kuvero_SEPA_Tilisiirto_Aloita": ([_T, _T, _T, _T, ctypes.POINTER(ctypes.c_void_p)], _i),
    "kuvero_SEPA_Tilisiirto_KotimaanMaksu": ([ctypes.c_void_p, ctypes.POINTER(Debtor), ctypes.POINTER(Payment), _OUT], _i),
    "kuvero_SEPA_Tilisiirto_KotimaanMaksuAloitaEra": ([ctypes.c_void_p, ctypes.POINTER(Debtor)], _i),
    "kuvero_SEPA_Tilisiirto_KotimaanMaksu_YksiMaksu": ([ctypes.c_void_p, ctypes.POINTER(Payment), _OUT], _i),
    "kuvero_SEPA_Tilisiirto_KotimaanMaksuLopetaEra": ([ctypes.c_void_p], _i),
    "kuvero_SEPA_Tilisiirto_SepaEraAloita": ([ctypes.c_void_p, ctypes.POINTER(Debtor), _i], _i),
    "kuvero_SEPA_Tilisiirto_SepaMaksu": ([ctypes.c_void_p, ctypes.POINTER(Payment), _OUT], _i),
    "kuvero_SEPA_Tilisiirto_SepaEraLopeta": ([ctypes.c_void_p], _i),
    "kuvero_SEPA_Tilisiirto_Lopeta": ([ctypes.c_void_p, _OUT, ctypes.POINTER(ctypes.c_size_t)], _i),
    "kuvero_sepa_free": ([ctypes.c_void_p], None),
    "kuvero_sepa_set_version": ([ctypes.c_void_p, _i], _i),
    "kuvero_sepa_set_basic_characters": ([ctypes.c_void_p, _i], _i),
    "kuvero_version": ([], ctypes.c_char_p),
    "kuvero_status_text": ([_i], ctypes.c_char_p),
    "kuvero_number_check": ([_i, _T, _INT, _OUT], _i),
    "kuvero_number_check_many": ([_i, _T, ctypes.c_size_t, ctypes.c_void_p, ctypes.c_size_t], _i),
    "kuvero_iban_check_strict": ([_T, _INT, _INT], _i),
}
for _name, (_args, _res) in _PROTOTYPES.items():
    _f = getattr(lib, _name)
    _f.argtypes = _args
    _f.restype = _res

# The payment functions that take the sized structs are the versions of node KUVERO_1.3 (their
# first-release versions, under the same names in KUVERO_1, take the older structs): bound by
# version, so that a library too old to have them is refused here rather than handed structs it
# would misread.
_SIZED_FUNCTIONS = ("kuvero_SEPA_Tilisiirto_KotimaanMaksu", "kuvero_SEPA_Tilisiirto_KotimaanMaksuAloitaEra",
                    "kuvero_SEPA_Tilisiirto_KotimaanMaksu_YksiMaksu", "kuvero_SEPA_Tilisiirto_SepaEraAloita",
                    "kuvero_SEPA_Tilisiirto_SepaMaksu")
_dlvsym = ctypes.CDLL(None).dlvsym
_dlvsym.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_char_p]
_dlvsym.restype = ctypes.c_void_p
for _name in _SIZED_FUNCTIONS:
    _address = _dlvsym(lib._handle, _name.encode(), b"KUVERO_1.3")
    if not _address:
        raise ImportError(f"the kuvero module needs a {_SONAME} with the version node KUVERO_1.3: {_name}@KUVERO_1.3 is missing")
    _args, _res = _PROTOTYPES[_name]
    setattr(lib, _name, ctypes.CFUNCTYPE(_res, *_args)(_address))


def utf8(text, what="the text"):
    """A Python text as the library's argument: UTF-8 without NUL characters (a NUL would end
    the text early and the library would see less than was given)."""
    if text is None:
        return None
    if not isinstance(text, str):
        raise TypeError(f"{what} is a str, not {type(text).__name__}")
    if "\0" in text:
        raise InvalidInput(INVALID_ARGUMENT, 5, f"{what} holds a NUL character", 0)
    return text.encode("utf-8")


def take(pointer):
    """The text at a pointer the library handed over, which is then freed."""
    if not pointer.value:
        return None
    try:
        return ctypes.string_at(pointer.value).decode("utf-8")
    finally:
        lib.kuvero_free(pointer.value)


def take_bytes(pointer, size):
    if not pointer.value:
        return None
    try:
        return ctypes.string_at(pointer.value, size)
    finally:
        lib.kuvero_free(pointer.value)


def raise_for(status, result=None):
    """Raises the exception of a status other than OK, with this thread's error."""
    if status == OK:
        return
    number = lib.kuvero_error_number()
    text = take(ctypes.c_void_p(lib.kuvero_error_text())) or ""
    site = lib.kuvero_error_site()
    if status == INVALID_ARGUMENT:
        field = _FIELD.fullmatch(text)
        if field:
            raise InvalidPayment(status, number, text, site, *field.groups())
        raise InvalidInput(status, number, text, site, result)
    raise KuveroError(status, number, text, site, result)


def text(function, *args):
    """A routine's text result."""
    out = ctypes.c_void_p()
    status = getattr(lib, function)(*args, ctypes.byref(out))
    result = take(out)
    raise_for(status, result)
    return result


def text_and_back(function, *args):
    """A routine's text result and its by-reference argument as the routine left it."""
    out, back = ctypes.c_void_p(), ctypes.c_void_p()
    status = getattr(lib, function)(*args, ctypes.byref(out), ctypes.byref(back))
    result, handed_back = take(out), take(back)
    raise_for(status, result)
    return result, handed_back


def number(function, *args):
    """A routine's number or Boolean result."""
    out = ctypes.c_int(0)
    status = getattr(lib, function)(*args, ctypes.byref(out))
    raise_for(status, out.value)
    return out.value


def boolean(function, *args):
    return bool(number(function, *args))


def call(function, *args):
    raise_for(getattr(lib, function)(*args))


def date_text(value, what="the date"):
    """A date as the library reads it: a datetime.date, or a text d.m.yyyy as given."""
    if hasattr(value, "year") and hasattr(value, "month") and hasattr(value, "day"):
        return f"{value.day}.{value.month}.{value.year}".encode()
    return utf8(value, what)
