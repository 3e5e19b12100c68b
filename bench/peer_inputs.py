#!/usr/bin/python3
"""Writes the input files of the peer comparison: 1 000 000 lines each, valid and invalid
mixed, from a fixed seed, so that every run feeds the same texts."""
import random
import sys

N = int(sys.argv[2]) if len(sys.argv) > 2 else 1_000_000
folder = sys.argv[1]
rng = random.Random(20261212)


def mod97(digits):
    return int(digits) % 97


def letters_as_digits(s):
    return "".join(str(int(c, 36)) for c in s)


def iban():
    country = rng.choice(["FI", "FI", "FI", "DE", "SE", "NL"])
    length = {"FI": 14, "DE": 18, "SE": 20, "NL": 14}[country]
    bban = "".join(rng.choice("0123456789") for _ in range(length))
    if country == "NL":
        bban = "ABNA" + bban[:10]
    check = 98 - mod97(letters_as_digits(bban + country + "00"))
    s = f"{country}{check:02d}{bban}"
    return " ".join(s[i:i + 4] for i in range(0, len(s), 4)) if rng.random() < 0.3 else s


def rf():
    base = "".join(rng.choice("0123456789") for _ in range(rng.randint(4, 20)))
    check = 98 - mod97(letters_as_digits(base + "RF00"))
    return f"RF{check:02d}{base}"


def hetu():
    day, month, year = rng.randint(1, 28), rng.randint(1, 12), rng.randint(0, 99)
    sign = rng.choice("-+A")
    number = rng.randint(2, 899)
    body = f"{day:02d}{month:02d}{year:02d}"
    check = "0123456789ABCDEFHJKLMNPRSTUVWXY"[int(body + f"{number:03d}") % 31]
    return f"{body}{sign}{number:03d}{check}"


def ytunnus():
    while True:
        body = "".join(rng.choice("0123456789") for _ in range(7))
        r = sum(int(d) * w for d, w in zip(body, (7, 9, 10, 5, 8, 4, 2))) % 11
        if r != 1:
            return f"{body}-{0 if r == 0 else 11 - r}"


def spoil(s):
    """One digit changed: most such texts fail their check."""
    positions = [i for i, c in enumerate(s) if c.isdigit()]
    i = rng.choice(positions)
    return s[:i] + str((int(s[i]) + rng.randint(1, 9)) % 10) + s[i + 1:]


for name, make in (("iban", iban), ("rf", rf), ("hetu", hetu), ("ytunnus", ytunnus)):
    with open(f"{folder}/{name}.txt", "w") as out:
        for _ in range(N):
            v = make()
            out.write((spoil(v) if rng.random() < 0.3 else v) + "\n")
