#!/usr/bin/python3
"""The Python module's checks of numbers against python-stdnum (Debian package python3-stdnum),
in the same run: is_valid() one call at a time, and is_valid_many() over a whole list against
stdnum's is_valid() in a loop (stdnum has no call for many). The floors: one call at least 10
times as fast as stdnum's, a list at least 50 times as fast a number. The exit status is 1 when
a row falls below its floor.

Usage: bench/python_bench.py [build folder]    (default build/; its python/ is the module)
"""
import os
import sys
import timeit

here = os.path.dirname(os.path.abspath(__file__))
build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "build"))
sys.path.insert(0, os.path.join(build, "python"))

from kuvero import _numbers, account, hetu, iban, reference, rf, ytunnus  # noqa: E402
from stdnum import iban as std_iban, iso11649  # noqa: E402
from stdnum.fi import hetu as std_hetu, ytunnus as std_ytunnus  # noqa: E402

PER_CALL_FLOOR = 10
BATCH_FLOOR = 50
BATCH = 20000

# Valid and invalid mixed, as a register holds them (those of bench/boundary.py, and more).
ROWS = [
    ("IBAN", iban, std_iban, _numbers.IBAN,
     ["FI2112345600000785", "FI5542345670000081", "GB82WEST12345698765432", "DE89370400440532013000",
      "FI2112345600000786", "NL91ABNA0417164300", "FR1420041010050500013M02606", "GB82 WEST 1234 5698 7654 33"]),
    ("identity code", hetu, std_hetu, _numbers.HETU,
     ["010101A900R", "131052-308T", "010101A900S", "290200+123H", "131052-308U", "311299-999X"]),
    ("business ID", ytunnus, std_ytunnus, _numbers.YTUNNUS,
     ["0000001-9", "1572860-0", "0000001-8", "0000006-0", "2077474-0", "2077474-1"]),
    ("RF reference", rf, iso11649, _numbers.RF,
     ["RF18539007547034", "RF341234561", "RF19539007547034", "RF45ABC", "RF18 5390 0754 7034"]),
    ("Finnish reference", reference, None, _numbers.REFERENCE,
     ["1234561", "1234562", "  12 34561", "12345678901234567894"]),
    ("account", account, None, _numbers.ACCOUNT,
     ["123456-785", "423456-781", "12345600000785", "123456-786", "500015-2000081"]),
]


def best(statement, number_of_items):
    """The least time of one item, in nanoseconds: the best of several runs, each long enough to
    time."""
    timer = timeit.Timer(statement)
    loops, _ = timer.autorange()
    return min(timer.repeat(repeat=7, number=loops)) / (loops * number_of_items) * 1e9


def per_call(check, inputs):
    def run():
        for value in inputs:
            check(value)
    return best(run, len(inputs))


def main():
    print(f"ns a number{'':18s} {'is_valid':>9s} {'ctypes':>8s} {'stdnum':>8s} {'ratio':>6s}   "
          f"{'many':>7s} {'ratio':>6s}")
    below = []
    for name, module, peer, kind, inputs in ROWS:
        many = (inputs * (BATCH // len(inputs) + 1))[:BATCH]
        ours = per_call(module.is_valid, inputs)
        through_ctypes = per_call(lambda v: _numbers.through_ctypes.is_valid(kind, v), inputs)
        batch = best(lambda: module.is_valid_many(many), len(many))
        if peer is None:
            print(f"{name:29s} {ours:9.0f} {through_ctypes:8.0f} {'-':>8s} {'':6s}   {batch:7.1f}")
            continue
        theirs = per_call(peer.is_valid, inputs)
        print(f"{name:29s} {ours:9.0f} {through_ctypes:8.0f} {theirs:8.0f} {theirs / ours:5.1f}x   "
              f"{batch:7.1f} {theirs / batch:5.0f}x")
        if theirs / ours < PER_CALL_FLOOR:
            below.append(f"{name}: one call {theirs / ours:.1f}x stdnum, floor {PER_CALL_FLOOR}x")
        if theirs / batch < BATCH_FLOOR:
            below.append(f"{name}: a list {theirs / batch:.0f}x stdnum a number, floor {BATCH_FLOOR}x")
    print(f"(the module checks through {_numbers.implementation.__name__})")
    for line in below:
        print("BELOW THE FLOOR:", line)
    return 1 if below else 0


if __name__ == "__main__":
    sys.exit(main())
