"""The Python module over libkuvero.so: its answers agree with python-stdnum on random inputs
(Debian's /usr/bin/python3 has it: package python3-stdnum), the examples of its modules hold,
and failures arrive as exceptions with the family's error.

Run: PYTHONPATH=<build>/python /usr/bin/python3 -m unittest discover -s bindings/python/tests
"""
import dataclasses
import datetime
import doctest
import faulthandler
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import tomllib
import unittest

import stdnum
from stdnum import ean, iban as std_iban, iso11649, luhn
from stdnum.fi import alv as std_alv, hetu as std_hetu, ytunnus as std_ytunnus
from stdnum.iso7064 import mod_97_10

import kuvero
from kuvero import _c, _numbers, account, alv, bankday, barcode, calc, hetu, iban, reference, rf, sepa, ytunnus

SEED = 20261213
N = 3000
# The bank's schema of the file, when the test run names it.
SCHEMA = os.environ.get("KUVERO_SEPA_SCHEMA", "")
SCHEMA09 = os.environ.get("KUVERO_SEPA09_SCHEMA", "")


HERE = os.path.dirname(os.path.abspath(__file__))
# The modules of numbers, with the verbs of python-stdnum.
NUMBERS = (iban, account, reference, rf, hetu, ytunnus, alv)


def load_tests(loader, tests, pattern):
    # The examples in the documentation are tests too, every module's and the package's own.
    for module in (kuvero, account, alv, bankday, barcode, calc, hetu, iban, reference, rf, sepa, ytunnus):
        tests.addTests(doctest.DocTestSuite(module, setUp=lambda _: kuvero.reset(), tearDown=lambda _: kuvero.reset()))
    return tests


def spoil(rng, s):
    """One digit changed."""
    positions = [i for i, c in enumerate(s) if c.isdigit()]
    i = rng.choice(positions)
    return s[:i] + str((int(s[i]) + rng.randint(1, 9)) % 10) + s[i + 1:]


def digits(rng, n):
    return "".join(rng.choice("0123456789") for _ in range(n))


def finnish_machine_form(rng):
    """A valid machine-form account, its check digit by the Luhn method (not bank 888888)."""
    while True:
        body = digits(rng, 13)
        if not body.startswith("888888"):
            return body + luhn.calc_check_digit(body)


class Fresh(unittest.TestCase):
    def setUp(self):
        kuvero.reset()
        self.folder = tempfile.mkdtemp(prefix="kuvero-python-")
        kuvero.set_company_folder(self.folder)
        kuvero.set_data_folder(self.folder)

    def tearDown(self):
        kuvero.reset()
        shutil.rmtree(self.folder, ignore_errors=True)


class AgreesWithStdnum(Fresh):
    def test_iban_validity_of_many_countries(self):
        rng = random.Random(SEED)
        # Countries whose accounts neither stdnum nor the library checks further than the IBAN's
        # own check digits.
        shapes = {"DE": "18n", "SE": "20n", "NL": "4a10n", "GB": "4a14n", "CH": "5n12c", "DK": "14n"}
        for _ in range(N):
            country = rng.choice(list(shapes) + ["FI"] * 3)
            if country == "FI":
                bban = finnish_machine_form(rng)
            else:
                bban = ""
                for count, kind in re.findall(r"(\d+)([anc])", shapes[country]):
                    alphabet = {"n": "0123456789", "a": "ABCDEFGHIJKLMNOPQRSTUVWXYZ",
                                "c": "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"}[kind]
                    bban += "".join(rng.choice(alphabet) for _ in range(int(count)))
            number = country + std_iban.calc_check_digits(country + "00" + bban) + bban
            if rng.random() < 0.3:
                number = spoil(rng, number)
            if rng.random() < 0.3:
                number = std_iban.format(number)
            if rng.random() < 0.2:
                number = number.lower()
            with self.subTest(number=number):
                self.assertEqual(iban.is_valid(number), std_iban.is_valid(number))
                self.assertEqual(iban.checksum_ok(number), mod_97_10.is_valid(std_iban.compact(number)[4:] +
                                                                             std_iban.compact(number)[:4]))

    # Registry and bank examples of every country whose BBAN carries check digits of its own
    # (tests/numbers_peer_test.cpp holds the same through the library and the C library).
    NATIONAL = ["BA391290079401028494", "BE31435411161155", "BE71096123456769", "CZ6508000000192000145399",
                "CZ9455000000001011038930", "EE382200221020145685", "ES9121000418450200051332",
                "ES7921000813610123456789", "FI2112345600000785", "FR1420041010050500013M02606",
                "FR7630006000011234567890189", "HR1210010051863000160", "HU42117730161111101800000000",
                "IT60X0542811101000000123456", "MC5811222000010123456789030", "ME25505000012345678951",
                "MK07250120000058984", "NO9386011117947", "PT50000201231234567890154", "RS35260005601001611379",
                "SI56263300012039086", "SI56191000000123438", "SK3112000000198742637541",
                "SM86U0322509800000000270100"]
    # The countries whose check digits stdnum's per-country IBAN modules check too.
    STDNUM_NATIONAL = {"BE", "ES", "ME", "NO"}

    def test_iban_national_check_digits(self):
        for number in self.NATIONAL:
            # The last digit changed and the IBAN's own check digits made right again: only the
            # check digits inside the BBAN can tell.
            changed = with_check_digits(number[:2], number[4:-1] + str((int(number[-1]) + 1) % 10))
            with self.subTest(number=number, changed=changed):
                self.assertTrue(iban.is_valid(number))
                self.assertTrue(std_iban.is_valid(number))
                self.assertFalse(iban.is_valid(changed))
                with self.assertRaises(kuvero.InvalidChecksum):
                    iban.validate(changed)
                self.assertEqual(iban.validate(changed, check_country=False), changed)
                self.assertTrue(std_iban.is_valid(changed, check_country=False))
                if number[:2] in self.STDNUM_NATIONAL:
                    self.assertFalse(std_iban.is_valid(changed))
        for number in ["ES2121000418450200051331", "ES89 3183 1500 9500 0121 0562", "ES8350210036679521296135"]:
            with self.subTest(number=number):
                self.assertEqual(iban.is_valid(number), std_iban.is_valid(number))
                self.assertFalse(iban.is_valid(number))
                self.assertTrue(iban.is_valid(number, check_country=False))

    def test_iban_check_digits(self):
        # ISO 13616 gives 02 to 98: 00, 01 and 99 pass mod 97 in place of 97, 98 and 02.
        for right, wrong in [("GB97WEST04661099069584", "GB00WEST04661099069584"),
                             ("GB98WEST55845979153497", "GB01WEST55845979153497"),
                             ("GB02WEST29040479666972", "GB99WEST29040479666972")]:
            with self.subTest(number=wrong):
                self.assertTrue(iban.is_valid(right))
                self.assertTrue(mod_97_10.is_valid(wrong[4:] + wrong[:4]))
                self.assertFalse(iban.is_valid(wrong))
                self.assertFalse(iban.is_valid(wrong, check_country=False))
                self.assertEqual(iban.is_valid_many([right, wrong]), [True, False])
                self.assertTrue(iban.checksum_ok(wrong), "the family's mod-97 check alone")
        rng = random.Random(SEED + 13)
        for _ in range(N // 10):
            number = rng.choice(self.NATIONAL)
            number = number[:2] + digits(rng, 2) + number[4:]
            number = std_iban.format(number).lower() if rng.random() < 0.5 else number
            with self.subTest(number=number):
                self.assertEqual(iban.calc_check_digits(number), std_iban.calc_check_digits(number))
        with self.assertRaises(kuvero.InvalidFormat):
            iban.calc_check_digits("GB82-WEST")

    def test_ibans_created_from_finnish_accounts(self):
        rng = random.Random(SEED + 1)
        for _ in range(N):
            machine = finnish_machine_form(rng)
            with self.subTest(account=machine):
                self.assertTrue(account.is_valid(machine))
                created = iban.create(machine)
                self.assertTrue(std_iban.is_valid(created))
                self.assertEqual(created[2:4], std_iban.calc_check_digits("FI00" + machine))
                self.assertEqual(iban.create(account.plain(machine), grouped=True), std_iban.format(created))
                self.assertEqual(account.machine(iban.account(created)), machine)

    def test_account_check_digit_is_luhn(self):
        rng = random.Random(SEED + 2)
        for _ in range(N):
            machine = digits(rng, 14)
            if machine.startswith("888888"):
                continue
            with self.subTest(account=machine):
                self.assertEqual(account.is_valid(machine), luhn.is_valid(machine))

    def test_rf_references(self):
        rng = random.Random(SEED + 3)
        for _ in range(N):
            alphabet = "0123456789" if rng.random() < 0.7 else "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"
            base = "".join(rng.choice(alphabet) for _ in range(rng.randint(1, 21)))
            number = "RF" + mod_97_10.calc_check_digits(base + "RF") + base
            if rng.random() < 0.3 and any(c.isdigit() for c in number[2:]):
                number = spoil(rng, number)
            if rng.random() < 0.3:
                number = iso11649.format(number)
            with self.subTest(number=number):
                self.assertEqual(rf.is_valid(number), iso11649.is_valid(number))

    def test_finnish_references_in_rf_form(self):
        rng = random.Random(SEED + 4)
        for _ in range(N):
            base = digits(rng, rng.randint(3, 19)).lstrip("0") or "1"
            number = base + reference.check_digit(base)
            with self.subTest(reference=number):
                self.assertTrue(reference.is_valid(number))
                created = rf.from_finnish(number)
                self.assertTrue(iso11649.is_valid(created))
                self.assertEqual(created, iso11649.format(created))
                self.assertEqual(rf.to_finnish(created), number)
                self.assertFalse(reference.is_valid(spoil(rng, number)))

    def test_identity_codes(self):
        rng = random.Random(SEED + 5)
        for _ in range(N):
            day, month, year = rng.randint(1, 28), rng.randint(1, 12), rng.randint(0, 99)
            body = f"{day:02d}{month:02d}{year:02d}"
            number = f"{rng.randint(0, 999):03d}"
            code = hetu.complete(f"{body}{rng.choice('-+A')}{number}")
            if rng.random() < 0.3:
                code = spoil(rng, code)
            with self.subTest(code=code):
                self.assertEqual(hetu.is_valid(code), std_hetu.is_valid(code))
                self.assertEqual(hetu.is_valid(code, allow_temporary=True), std_hetu.is_valid(code, allow_temporary=True))

    def test_business_ids(self):
        rng = random.Random(SEED + 6)
        for _ in range(N):
            body = digits(rng, 7)
            right = [d for d in "0123456789" if std_ytunnus.is_valid(f"{body}-{d}")]
            code = f"{body}-{right[0] if right and rng.random() < 0.9 else rng.randint(0, 9)}"
            if rng.random() < 0.3:
                code = spoil(rng, code)
            with self.subTest(code=code):
                self.assertEqual(ytunnus.is_valid(code), std_ytunnus.is_valid(code))
                vat = "FI" + code.replace("-", "")
                self.assertEqual(alv.is_valid(vat), std_alv.is_valid(vat))

    def test_ean(self):
        rng = random.Random(SEED + 7)
        for _ in range(N):
            body = digits(rng, rng.choice([7, 12]))
            with self.subTest(body=body):
                self.assertEqual(barcode.ean_check_digit(body), ean.calc_check_digit(body))
                code = digits(rng, 13)
                self.assertEqual(barcode.ean_is_valid(code), ean.is_valid(code))


def registry_layouts():
    """The IBAN registry's BBAN layouts as python-stdnum carries them (stdnum/iban.dat)."""
    layouts = {}
    with open(os.path.join(os.path.dirname(stdnum.__file__), "iban.dat"), encoding="utf-8") as f:
        for line in f:
            m = re.match(r'([A-Z]{2}) .*bban="([^"]*)"', line)
            if m:
                layouts[m.group(1)] = re.findall(r"(\d+)!([nac])", m.group(2))
    return layouts


ALPHABETS = {"n": "0123456789", "a": "ABCDEFGHIJKLMNOPQRSTUVWXYZ", "c": "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"}


def with_check_digits(country, bban):
    return country + std_iban.calc_check_digits(country + "00" + bban) + bban


def odd_inputs():
    """What is no number text at all, or no number."""
    return [None, 0, 1234561, 3.5, b"", b"FI2112345600000785", bytearray(b"1234561"), "", " ", "\0", "1234561\0",
            "\ud800", ["1234561"], object()]


class StdnumVerbs(Fresh):
    """compact, validate, is_valid, is_valid_many and format, as python-stdnum's modules have them."""

    # module, text as typed, its compact form, what validate raises (None: it returns the
    # compact form), format's answer (None: not looked at)
    CASES = [
        (iban, " fi21 1234 5600 0007 85 ", "FI2112345600000785", None, "FI21 1234 5600 0007 85"),
        (iban, "GB82 WEST 1234 5698 7654 32", "GB82WEST12345698765432", None, "GB82 WEST 1234 5698 7654 32"),
        (iban, "GB25 1234 1234 5698 7654 32", "GB25123412345698765432", kuvero.InvalidFormat, None),
        (iban, "FI21 1234 5600 0007 86", "FI2112345600000786", kuvero.InvalidChecksum, None),
        (iban, "FI91 1234 5600 0007 86", "FI9112345600000786", kuvero.InvalidChecksum, None),
        (iban, "XX08 1234 5600 0007 85", "XX0812345600000785", kuvero.InvalidComponent, None),
        (iban, "FI21 1234 5600 0007 8", "FI211234560000078", kuvero.InvalidLength, None),
        (account, "123456-785", "12345600000785", None, "123456-785"),
        (account, "423456 - 781", "42345670000081", None, "423456-781"),
        (account, "123456-786", "12345600000786", kuvero.InvalidChecksum, None),
        (account, "1234567-85", "1234567-85", kuvero.InvalidFormat, None),
        (account, "123456-7", "123456-7", kuvero.InvalidLength, None),
        (reference, "  12 34561", "1234561", None, "  12 34561"),
        (reference, "12345 67890 12345 67894", "12345678901234567894", None, "12345 67890 12345 67894"),
        (reference, "12 34562", "1234562", kuvero.InvalidChecksum, None),
        (reference, "7", "7", kuvero.InvalidLength, None),
        (reference, "RF34 1234 561", "RF341234561", kuvero.InvalidFormat, None),
        (rf, "rf18 5390 0754 7034", "RF18539007547034", None, "RF18 5390 0754 7034"),
        (rf, "RF19 5390 0754 7034", "RF19539007547034", kuvero.InvalidChecksum, None),
        (rf, "FR18 5390 0754 7034", "FR18539007547034", kuvero.InvalidFormat, None),
        (rf, "RF1", "RF1", kuvero.InvalidLength, None),
        (hetu, " 131052-308t", "131052-308T", None, "131052-308T"),
        (hetu, "131052-308U", "131052-308U", kuvero.InvalidChecksum, None),
        (hetu, "310452-308T", "310452-308T", kuvero.InvalidComponent, None),
        (hetu, "131052/308T", "131052/308T", kuvero.InvalidFormat, None),
        (hetu, "131052-308", "131052-308", kuvero.InvalidLength, None),
        (ytunnus, "2077474-0", "2077474-0", None, "2077474-0"),
        (ytunnus, "2077474 0", "2077474-0", None, "2077474-0"),
        (ytunnus, "2077474-1", "2077474-1", kuvero.InvalidChecksum, None),
        (ytunnus, "207747A-0", "207747A-0", kuvero.InvalidFormat, None),
        (ytunnus, "207747-0", "207747-0", kuvero.InvalidLength, None),
        (alv, "FI 2077474-0", "20774740", None, "FI20774740"),
        (alv, "20774740", "20774740", None, "FI20774740"),
        (alv, "FI20774741", "20774741", kuvero.InvalidChecksum, None),
        (alv, "FI2077474", "2077474", kuvero.InvalidLength, None),
        (alv, "SE20774740", "SE20774740", kuvero.InvalidFormat, None),
        (hetu, "131052-000V", "131052-000V", kuvero.InvalidComponent, None),
        (hetu, "131052-001W", "131052-001W", kuvero.InvalidComponent, None),
        (hetu, "010101A900R", "010101A900R", kuvero.InvalidComponent, None),
        (iban, "GB00 HLFX 1101 6111 4553 65", "GB00HLFX11016111455365", kuvero.InvalidChecksum, None),
        (iban, "ES21 2100 0418 4502 0005 1331", "ES2121000418450200051331", kuvero.InvalidChecksum, None),
    ]

    def test_each_verb_of_each_module(self):
        for module, text, compact, fault, formatted in self.CASES:
            with self.subTest(module=module.__name__, text=text):
                self.assertEqual(module.compact(text), compact)
                if fault is None:
                    self.assertEqual(module.validate(text), compact)
                    self.assertTrue(module.is_valid(text))
                else:
                    with self.assertRaises(fault) as e:
                        module.validate(text)
                    self.assertIs(type(e.exception), fault, "the fault itself, not a kind above it")
                    self.assertEqual(str(e.exception), fault.message)
                    self.assertFalse(module.is_valid(text))
                if formatted is not None:
                    self.assertEqual(module.format(text), formatted)
                self.assertEqual(module.is_valid_many([text]), [fault is None])

    def test_is_valid_is_false_for_what_is_no_number_and_validate_says_so(self):
        for module in NUMBERS:
            for value in odd_inputs():
                with self.subTest(module=module.__name__, value=value):
                    self.assertIs(module.is_valid(value), False)
                    with self.assertRaises(kuvero.ValidationError):
                        module.validate(value)
            with self.assertRaises(kuvero.InvalidFormat):
                module.compact(None)
            self.assertEqual(module.is_valid_many(odd_inputs()), [False] * len(odd_inputs()))
            self.assertEqual(module.is_valid_many([]), [])

    def test_the_exceptions_are_stdnums_kinds_and_the_librarys_errors(self):
        for kind in (kuvero.InvalidFormat, kuvero.InvalidChecksum, kuvero.InvalidLength, kuvero.InvalidComponent,
                     kuvero.InvalidPayment):
            self.assertTrue(issubclass(kind, kuvero.ValidationError), kind)
        self.assertTrue(issubclass(kuvero.InvalidLength, kuvero.InvalidFormat))
        self.assertTrue(issubclass(kuvero.ValidationError, ValueError))
        self.assertTrue(issubclass(kuvero.ValidationError, kuvero.KuveroError))
        self.assertIs(kuvero.InvalidInput, kuvero.ValidationError)
        self.assertEqual(str(kuvero.InvalidChecksum()), "The number's checksum or check digit is invalid.")
        self.assertEqual(str(kuvero.InvalidFormat("no way")), "no way")
        self.assertEqual(repr(kuvero.InvalidComponent).split("'")[1], "kuvero.InvalidComponent")
        # Input the library refuses still carries its status and error.
        with self.assertRaises(kuvero.ValidationError) as e:
            iban.create("123456-785\u2713")
        self.assertEqual((e.exception.status, e.exception.number), (_c.INVALID_ARGUMENT, 5))

    def test_a_reference_is_taken_in_the_groups_it_is_printed_in(self):
        rng = random.Random(SEED + 10)
        for _ in range(N):
            base = digits(rng, rng.randint(3, 19)).lstrip("0") or "1"
            number = base + reference.check_digit(base)
            printed = reference.format(number)
            with self.subTest(reference=number, printed=printed):
                self.assertTrue(reference.is_valid(printed))
                self.assertEqual(reference.validate(printed), number)
                # A space is a 0 to the family's own check, which therefore is not asked about a grouped one.
                self.assertEqual(_c.boolean("kuvero_fe_OnkoViiteOK", _c.utf8(number)), True)
                spoilt = spoil(rng, printed)
                self.assertEqual(reference.is_valid(spoilt), reference.is_valid(spoilt.replace(" ", "")))
                self.assertFalse(reference.is_valid(spoilt))

    def test_ibans_follow_the_registrys_layouts_as_stdnum_does(self):
        rng = random.Random(SEED + 11)
        layouts = registry_layouts()
        # The registry's rules alone: no country's own check digits, a Finnish account's neither.
        countries = sorted(layouts)
        checked = 0
        for _ in range(N):
            country = rng.choice(countries)
            places = "".join(kind * int(count) for count, kind in layouts[country])
            bban = [rng.choice(ALPHABETS[kind]) for kind in places]
            if rng.random() < 0.4:
                # A letter where the registry has a digit, or the reverse.
                fixed = [i for i, kind in enumerate(places) if kind != "c"]
                if fixed:
                    i = rng.choice(fixed)
                    bban[i] = rng.choice(ALPHABETS["a" if places[i] == "n" else "n"])
            number = with_check_digits(country, "".join(bban))
            if rng.random() < 0.2:
                number = spoil(rng, number) if any(c.isdigit() for c in number[4:]) else number
            if rng.random() < 0.3:
                number = std_iban.format(number).lower()
            with self.subTest(number=number):
                expected = std_iban.is_valid(number, check_country=False)
                self.assertEqual(iban.is_valid(number, check_country=False), expected)
                checked += expected
        self.assertGreater(checked, N // 3, "valid IBANs were drawn too")

    def test_many_numbers_in_one_call_answer_as_each_alone(self):
        rng = random.Random(SEED + 12)
        samples = {
            iban: lambda: iban.create(finnish_machine_form(rng)), account: lambda: finnish_machine_form(rng),
            reference: lambda: (lambda b: b + reference.check_digit(b))(digits(rng, rng.randint(3, 19))),
            rf: lambda: rf.from_finnish((lambda b: b + reference.check_digit(b))(digits(rng, 8))),
            hetu: lambda: hetu.complete(f"{rng.randint(1, 28):02d}{rng.randint(1, 12):02d}{rng.randint(0, 99):02d}-"
                                        f"{rng.randint(2, 899):03d}"),
            ytunnus: lambda: next((f"{b}-{d}" for b in [digits(rng, 7)] for d in "0123456789"
                                   if std_ytunnus.is_valid(f"{b}-{d}")), digits(rng, 8)),
        }
        for module, sample in samples.items():
            values = []
            for _ in range(500):
                value = sample()
                roll = rng.random()
                if roll < 0.3:
                    value = spoil(rng, value)
                elif roll < 0.4:
                    value = value.lower()
                elif roll < 0.5:
                    value = rng.choice(odd_inputs())
                values.append(value)
            with self.subTest(module=module.__name__):
                singles = [module.is_valid(v) for v in values]
                self.assertEqual(module.is_valid_many(values), singles)
                self.assertEqual(module.is_valid_many(iter(values)), singles, "any iterable")
                self.assertEqual(module.is_valid_many(tuple(values)), singles)
                self.assertIn(True, singles)
                self.assertIn(False, singles)
                kind = module.validate.__globals__["_KIND"]
                # The compiled calls and the calls through ctypes answer alike.
                self.assertEqual(_numbers.through_ctypes.is_valid_many(kind, values), singles)
                self.assertEqual(_numbers.through_ctypes.check_many(kind, values), _numbers.check_many(kind, values))
                for v in values:
                    self.assertEqual(_numbers.through_ctypes.check(kind, v), _numbers.check(kind, v))
                    self.assertEqual(_numbers.through_ctypes.is_valid(kind, v), module.is_valid(v))

    def test_the_module_checks_without_ctypes_when_it_is_built(self):
        # The build makes kuvero._fast; only a module copied without it falls back.
        self.assertEqual(_numbers.implementation.__name__, "kuvero._fast")

    def test_a_failure_of_the_library_is_raised_not_answered(self):
        for implementation in (_numbers.implementation, _numbers.through_ctypes):
            with self.subTest(implementation=implementation):
                with self.assertRaises(kuvero.ValidationError) as e:
                    implementation.is_valid(99, "2077474-0")  # a kind the library does not know
                self.assertIn("kind of number 99", e.exception.text)
                with self.assertRaises(kuvero.ValidationError):
                    implementation.is_valid_many(0, ["2077474-0"])
                with self.assertRaises(kuvero.ValidationError):
                    implementation.check(1000, "2077474-0")

    def test_the_century_signs_of_the_reform_follow_the_setting(self):
        self.assertFalse(hetu.is_valid("010101B900R", allow_temporary=True))
        kuvero.set_new_century_signs(True)
        self.assertEqual(hetu.validate("010101b900r", allow_temporary=True), "010101B900R")
        self.assertEqual(hetu.is_valid_many(["010101B900R", "010101Y900R", "010101G900R"], allow_temporary=True),
                         [True, True, False])

    def test_a_check_waits_for_a_question_on_another_thread_without_holding_python(self):
        # The first thread asks a question and its handler, which runs Python, holds the
        # library until it answers; a check on the second thread must wait without holding
        # the interpreter, or the handler could never go on. A hang dumps the threads and ends
        # the run.
        faulthandler.dump_traceback_later(60, exit=True)
        try:
            asking, answers = threading.Event(), []

            def handler(prompt, title, buttons):
                asking.set()
                time.sleep(0.2)
                return True

            kuvero.set_question_handler(handler)
            first = threading.Thread(target=lambda: answers.append(bankday.confirm("24.12.2024")))
            first.start()
            asking.wait()
            answers.append(hetu.is_valid("131052-308T"))
            answers.append(hetu.is_valid_many(["131052-308T"]))
            first.join()
            self.assertEqual(sorted(map(str, answers)), ["True", "True", "[True]"])
        finally:
            faulthandler.cancel_dump_traceback_later()


class Package(unittest.TestCase):
    def test_the_version_is_the_librarys_and_the_projects(self):
        with open(os.path.join(HERE, "..", "pyproject.toml"), "rb") as f:
            project = tomllib.load(f)["project"]
        with open(os.path.join(HERE, "..", "..", "..", "capi", "kuvero.h"), encoding="utf-8") as f:
            header = re.search(r'#define KUVERO_VERSION "([^"]+)"', f.read()).group(1)
        self.assertEqual(kuvero.__version__, header)
        self.assertEqual(project["version"], header)

    def test_without_its_extension_the_module_answers_through_ctypes(self):
        package = os.path.dirname(kuvero.__file__)
        with tempfile.TemporaryDirectory() as folder:
            shutil.copytree(package, os.path.join(folder, "kuvero"), symlinks=True,
                            ignore=shutil.ignore_patterns("_fast*", "__pycache__"))
            run = subprocess.run([sys.executable, "-c", "import kuvero; from kuvero import _numbers, hetu; "
                                  "print(_numbers.implementation is _numbers.through_ctypes, "
                                  "hetu.is_valid('131052-308T'), hetu.is_valid_many(['131052-308U', None]))"],
                                 cwd=folder, env=dict(os.environ, PYTHONPATH=folder), capture_output=True, text=True)
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertEqual(run.stdout.strip(), "True True [False, False]")

    def test_the_types_are_published(self):
        self.assertTrue(os.path.exists(os.path.join(os.path.dirname(kuvero.__file__), "py.typed")))
        for module in NUMBERS:
            for verb in ("compact", "validate", "is_valid", "is_valid_many", "format"):
                with self.subTest(module=module.__name__, verb=verb):
                    function = getattr(module, verb)
                    self.assertIn("return", function.__annotations__)
                    self.assertIn(">>> ", function.__doc__, "an example to run")


class EverydayCalls(Fresh):
    def test_banking_days_follow_the_calendar(self):
        rng = random.Random(SEED + 8)
        for _ in range(N):
            day = datetime.date(2000, 1, 1) + datetime.timedelta(days=rng.randint(0, 15000))
            reason = bankday.reason(day)
            with self.subTest(day=day):
                if day.weekday() >= 5:
                    self.assertEqual(reason, "lauantai" if day.weekday() == 5 else "sunnuntai")
                elif (day.month, day.day) in {(1, 1), (1, 6), (5, 1), (12, 6), (12, 24), (12, 25), (12, 26)}:
                    self.assertNotEqual(reason, "")
                self.assertEqual(bankday.is_banking_day(day), reason == "")
                self.assertEqual(bankday.reason(f"{day.day}.{day.month}.{day.year}"), reason)
        self.assertEqual([bankday.reason(d) for d in ("29.3.2024", "9.5.2024", "6.1.2026", "21.6.2024")],
                         ["pitkäperjantai", "helatorstai", "loppiainen", "juhannusaatto"])

    def test_expressions_as_the_field_computes_them(self):
        kuvero.set_program("QK")
        rng = random.Random(SEED + 9)
        for _ in range(N):
            terms = [rng.randint(0, 999) for _ in range(rng.randint(2, 4))]
            ops = [rng.choice("*+-") for _ in terms[1:]]
            text = str(terms[0]) + "".join(o + str(t) for o, t in zip(ops, terms[1:]))
            expected = f"{eval(text):.2f}".replace(".", ",")
            with self.subTest(expression=text):
                self.assertEqual(calc.evaluate("=" + text), expected)

    def test_bank_barcode(self):
        self.assertEqual(barcode.digits("FI21 1234 5600 0007 85", "1234561", 0.005, "", version=5)[17:48],
                         "00000001" + "34000000000000001234561")
        self.assertEqual(barcode.digits("123456-785", "1234561", 10, "1.12.2025", version=2)[:24],
                         "212345600000785000010000")
        kuvero.set_currency("mk")
        self.assertEqual(barcode.digits("123456-785", "1234561", 10, "", version=2)[0], "1")
        with self.assertRaises(kuvero.InvalidInput):
            barcode.digits("FI21 1234 5600 0007 85", "1" * 21, 1)  # does not fit whole
        with self.assertRaises(kuvero.InvalidInput):
            barcode.digits("FI21 1234 5600 0007 86", "1234561", 1)  # the account fails its check

    def test_failures_carry_the_familys_error(self):
        with self.assertRaises(kuvero.KuveroError) as e:
            account.machine("12 34 5 6")  # reported by the routine (site 2043)
        self.assertEqual((e.exception.status, e.exception.site), (1, 2043))
        with self.assertRaises(kuvero.KuveroError) as e:
            calc.evaluate("=8/0")
        self.assertEqual((e.exception.number, e.exception.result), (11, "0"))
        with self.assertRaises(kuvero.InvalidInput) as e:
            iban.create("123456-785\u2713")  # no Windows-1252 character
        self.assertEqual(e.exception.number, 5)
        with self.assertRaises(kuvero.InvalidInput):
            iban.create("123456-785\0junk")  # a NUL would cut the text short
        with self.assertRaises(kuvero.InvalidInput):
            account.machine("12345678")

    def test_questions_go_to_the_handler(self):
        with self.assertRaises(kuvero.KuveroError) as e:
            bankday.confirm("24.12.2024")
        self.assertEqual(e.exception.status, 7)
        asked = []
        kuvero.set_question_handler(lambda prompt, title, buttons: asked.append(prompt) or False)
        self.assertFalse(bankday.confirm("24.12.2024"))
        kuvero.set_question_handler(lambda prompt, title, buttons: True)
        self.assertTrue(bankday.confirm(datetime.date(2024, 12, 24)))
        self.assertTrue(bankday.confirm("2.5.2024"))
        self.assertEqual(asked, ["24.12.2024 on jouluaatto, joka ei ehkä ole pankkipäivä Suomessa.\n"
                                 "Maksetaanko silti silloin?"])
        kuvero.set_question_handler(lambda *a: 1 / 0)  # a handler that fails answers nothing
        with self.assertRaises(kuvero.KuveroError):
            bankday.confirm("24.12.2024")

    def test_two_threads_get_their_own_answers(self):
        wrong = []

        def run(make, expected):
            for _ in range(1000):
                got = make()
                if got != expected:
                    wrong.append(got)

        threads = [threading.Thread(target=run, args=(lambda: iban.create("123456-785"), "FI2112345600000785")),
                   threading.Thread(target=run, args=(lambda: bankday.reason("21.6.2024"), "juhannusaatto"))]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        self.assertEqual(wrong, [])


class CreditTransferFile(Fresh):
    payer = sepa.Debtor(date="30.8.2024", iban="FI21 1234 5600 0007 85", bic="NDEAFIHH", bank_party_id="0123456789")

    def test_all_three_forms_in_one_whole_file(self):
        kuvero.set_sepa_utf8(True)
        kuvero.set_always_bic(True)
        path = os.path.join(self.folder, "maksut.xml")
        with sepa.CreditTransfer(path, initiator="Pörssi & Co", initiator_id="0123456789") as f:
            self.assertEqual(f.payment(self.payer, sepa.Payment(12.5, "Matti Meikäläinen", "FI13 5000 1520 0000 81",
                                                                reference="RF18 5390 0754 7034")), "OKOYFIHH")
            with f.domestic_batch(self.payer) as batch:
                batch.add(sepa.Payment(100, "Verohallinto", "FI21 1234 5600 0007 85", reference="1234561",
                                       tax_text="Oma-aloitteiset verot"))
                batch.add(sepa.Payment(3, "Liisa", "DE89 3704 0044 0532 0130 00", bic="COBADEFFXXX", message="Lasku"))
            payer = dataclasses.replace(self.payer, name="Yritys Oy")
            with f.sepa_batch(payer, salary=True) as batch:
                batch.add(sepa.Payment(2500, "Työntekijä", "FI13 5000 1520 0000 81", town="Oulu",
                                       personal_id="010101A900R", message="Palkka"))
            with self.assertRaises(kuvero.InvalidInput) as e:
                f.payment(self.payer, sepa.Payment(1, "X", "FI21 1234 5600 0007 85", reference="1234561", message="y"))
            self.assertIsInstance(e.exception, sepa.InvalidPayment)
            self.assertEqual((e.exception.record, e.exception.field), ("payment", "message"))
            data = f.finish()
        with open(path, "rb") as written:
            self.assertEqual(written.read(), data)
        text = data.decode("utf-8")
        self.assertIn("<NbOfTxs>4</NbOfTxs>", text)
        self.assertIn("<Nm>Pörssi &amp; Co</Nm>", text)
        ids = re.findall(r"<(?:PmtInfId|EndToEndId)>[^<]*-(\d+)</", text)
        self.assertEqual(sorted(set(ids)), [str(n) for n in range(1, 7)])
        self.assertEqual(sepa.next_payment_id().rsplit("-", 1)[1], "7")
        if SCHEMA and os.path.exists(SCHEMA) and shutil.which("xmllint"):
            check = subprocess.run(["xmllint", "--noout", "--schema", SCHEMA, path], capture_output=True, text=True)
            self.assertEqual(check.returncode, 0, check.stderr)

    def test_pain09_in_every_form_and_in_the_basic_characters(self):
        payer = dataclasses.replace(self.payer, name="Yritys Öy")
        for basic in (False, True):
            path = os.path.join(self.folder, f"maksut09-{basic}.xml")
            with sepa.CreditTransfer(path, initiator="Yritys Oy", initiator_id="0123456789", pain="09",
                                     basic_characters=basic) as f:
                f.payment(payer, sepa.Payment(12.5, "Matti Meikäläinen", "FI13 5000 1520 0000 81",
                                              reference="RF18 5390 0754 7034"))
                with f.domestic_batch(payer) as batch:
                    batch.add(sepa.Payment(100, "Verohallinto", "FI21 1234 5600 0007 85", reference="1234561"))
                with f.sepa_batch(payer, salary=True) as batch:
                    batch.add(sepa.Payment(2500, "Työntekijä", "FI13 5000 1520 0000 81", street="Große Straße 1",
                                           town="Oulu", personal_id="010101A900R", message="Palkka"))
                data = f.finish()
            text = data.decode("utf-8")
            self.assertIn("urn:iso:std:iso:20022:tech:xsd:pain.001.001.09", text)
            self.assertIn("<NbOfTxs>3</NbOfTxs>", text)
            self.assertIn("<Nm>Matti Meikalainen</Nm>" if basic else "<Nm>Matti Meikäläinen</Nm>", text)
            self.assertIn("<StrtNm>Grosse Strasse 1</StrtNm>" if basic else "<StrtNm>Große Straße 1</StrtNm>", text)
            if SCHEMA09 and os.path.exists(SCHEMA09) and shutil.which("xmllint"):
                check = subprocess.run(["xmllint", "--noout", "--schema", SCHEMA09, path], capture_output=True, text=True)
                self.assertEqual(check.returncode, 0, check.stderr)

    def test_pain09_refuses_what_it_cannot_carry(self):
        with sepa.CreditTransfer(initiator="Y", initiator_id="1", pain="09", basic_characters=True) as f:
            # Every block of the form names its payer.
            with self.assertRaises(sepa.InvalidPayment) as e:
                f.payment(self.payer, sepa.Payment(1, "Saaja", "FI21 1234 5600 0007 85"))
            self.assertEqual((e.exception.record, e.exception.field), ("debtor", "name"))
            payer = dataclasses.replace(self.payer, name="Y")
            with self.assertRaises(sepa.InvalidPayment) as e:
                f.payment(payer, sepa.Payment(1, "Kauppa €", "FI21 1234 5600 0007 85"))
            self.assertEqual((e.exception.record, e.exception.field), ("payment", "name"))
            self.assertIn("has no counterpart in the basic character set", e.exception.reason)
        for bad in ("9", "03", 9, None):
            with self.assertRaises(kuvero.InvalidInput, msg=repr(bad)):
                sepa.CreditTransfer(initiator="Y", initiator_id="1", pain=bad)
        with self.assertRaises(kuvero.InvalidInput):
            sepa.CreditTransfer(initiator="Y", initiator_id="1", basic_characters=True)

    def test_a_file_in_a_folder_that_is_not_there_draws_nothing(self):
        f = sepa.CreditTransfer(os.path.join(self.folder, "ei", "maksut.xml"), initiator="Y", initiator_id="1")
        f.payment(self.payer, sepa.Payment(1, "Saaja", "FI21 1234 5600 0007 85"))
        with self.assertRaises(kuvero.KuveroError) as e:
            f.finish()
        self.assertEqual(e.exception.number, 76)
        f.close()
        self.assertFalse(os.path.exists(os.path.join(self.folder, "sepapmt.oma")))
        with self.assertRaises(kuvero.KuveroError) as e:
            with sepa.CreditTransfer(initiator="Y", initiator_id="1") as empty:
                empty.finish()
        self.assertEqual(e.exception.status, 6)

    def test_a_company_folder_that_is_not_there_is_named(self):
        missing = os.path.join(self.folder, "ei-ole")
        kuvero.set_company_folder(missing)
        with sepa.CreditTransfer(initiator="Y", initiator_id="1") as f:
            f.payment(self.payer, sepa.Payment(1, "Saaja", "FI21 1234 5600 0007 85"))
            with self.assertRaises(kuvero.KuveroError) as e:
                f.finish()
        self.assertEqual(e.exception.text,
                         f"the counter file sepamsg.oma in the folder {missing} cannot be made: the folder does not exist")
        self.assertIn(missing, str(e.exception))


if __name__ == "__main__":
    unittest.main()
