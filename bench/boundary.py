#!/usr/bin/python3
"""The cost of one call at each edge of the library, side by side: the routine called in C++,
through the C boundary (libkuvero.so), through the Python module (its compiled kuvero._fast for
the checks of numbers, ctypes for the rest), and the same check in python-stdnum (Debian package
python3-stdnum). bench/python_bench.py measures the module's checks, one and many at a time,
against python-stdnum.

Usage: bench/boundary.py [build folder]    (default build/; needs bench/kuvero_capi_bench and
the Python module of that build)
"""
import json
import os
import subprocess
import sys
import timeit

here = os.path.dirname(os.path.abspath(__file__))
build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "build"))
sys.path.insert(0, os.path.join(build, "python"))

import kuvero  # noqa: E402
from kuvero import hetu, iban, rf, ytunnus  # noqa: E402
from stdnum import iban as std_iban, iso11649  # noqa: E402
from stdnum.fi import hetu as std_hetu, ytunnus as std_ytunnus  # noqa: E402

# The inputs of bench/capi_bench.cpp.
IBANS = ["FI2112345600000785", "FI5542345670000081", "GB82WEST12345698765432", "DE89370400440532013000",
         "FI2112345600000786"]
ACCOUNTS = ["123456-785", "423456-781", "500015-2000081", "888888-1234561"]
HETUS = ["010101A900R", "131052-308T", "010101A900S", "290200+123H"]
YTUNNUKSET = ["0000001-9", "1572860-0", "0000001-8", "0000006-0"]
RFS = ["RF18539007547034", "RF341234561", "RF19539007547034", "RF71ABC"]

ROWS = [
    # name, C++/C benchmark, Python call, stdnum call, inputs
    ("IBAN valid (any country)", "iban_valid", iban.is_valid, std_iban.is_valid, IBANS),
    ("IBAN from an account", "iban_create", iban.create, None, ACCOUNTS),
    ("identity code valid", "hetu_valid", hetu.is_valid, std_hetu.is_valid, HETUS),
    ("business ID valid", "ytunnus_valid", ytunnus.is_valid, std_ytunnus.is_valid, YTUNNUKSET),
    ("RF reference valid", "rf_valid", rf.is_valid, iso11649.is_valid, RFS),
]


def per_call_ns(function, inputs):
    def run():
        for value in inputs:
            function(value)
    timer = timeit.Timer(run)
    loops, _ = timer.autorange()
    best = min(timer.repeat(repeat=5, number=loops))
    return best / (loops * len(inputs)) * 1e9


def native():
    program = os.path.join(build, "bench", "kuvero_capi_bench")
    out = subprocess.run([program, "--benchmark_format=json", "--benchmark_min_time=0.3"], check=True,
                         capture_output=True, text=True).stdout
    return {b["name"]: b["cpu_time"] for b in json.loads(out)["benchmarks"]}


def main():
    times = native()
    print(f"{'ns per call':28s} {'C++':>9s} {'C boundary':>11s} {'Python':>9s} {'stdnum':>9s}")
    for name, bench, python, stdnum, inputs in ROWS:
        py = per_call_ns(python, inputs)
        std = per_call_ns(stdnum, inputs) if stdnum else None
        std_text = f"{std:9.0f}" if std is not None else f"{'-':>9s}"
        print(f"{name:28s} {times[bench + '_cpp']:9.0f} {times[bench + '_c']:11.0f} {py:9.0f} {std_text}")


if __name__ == "__main__":
    main()
