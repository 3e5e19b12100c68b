#!/usr/bin/python3
"""The same validation as `kuvero ... -` in python-stdnum: one result line per input line."""
import sys

from stdnum import iban, iso11649
from stdnum.fi import hetu, ytunnus

check = {"iban": iban.is_valid, "rf": iso11649.is_valid, "hetu": hetu.is_valid, "ytunnus": ytunnus.is_valid}[sys.argv[1]]
out = sys.stdout
for line in sys.stdin:
    out.write("true\n" if check(line.rstrip("\n")) else "false\n")
