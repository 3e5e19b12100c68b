#!/usr/bin/python3
"""Writes the input files of the peer comparison: 1 000 000 lines each, valid and invalid
mixed, from a fixed seed, so that every run feeds the same texts. With "tool" as the third
argument it writes the inputs of the tool's other batch commands as well (bench/tool.sh)."""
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


# The tool's other batch commands. Each file has a seed of its own, so the files above stay
# the same texts whether these are written or not.
def luhn_account():
    """A Finnish account: machine form (14 digits), or the plain form with its hyphen."""
    head = rng.choice("12345678") + "".join(rng.choice("0123456789") for _ in range(5))
    if head == "888888":
        head = "123456"
    zeros = rng.randint(0, 5)
    middle = "".join(rng.choice("0123456789") for _ in range(7 - zeros))
    if head[0] in "45":
        body = head + middle[0] + "0" * zeros + middle[1:]
    else:
        body = head + "0" * zeros + middle
    s = 0
    for n, c in enumerate(body, 1):
        p = int(c) * (2 if n % 2 == 1 else 1)
        s += p - 9 if p > 9 else p
    machine = body + str((10 - s % 10) % 10)
    if rng.random() < 0.5:
        return machine
    tail = machine[6:]
    if head[0] in "45":
        return head + "-" + tail[0] + tail[1:].lstrip("0")
    return head + "-" + tail.lstrip("0")


def reference():
    base = str(rng.randint(1, 9)) + "".join(rng.choice("0123456789") for _ in range(rng.randint(2, 18)))
    s = sum(int(c) * (7, 3, 1)[k % 3] for k, c in enumerate(reversed(base)))
    r = base + str((10 - s % 10) % 10)
    if rng.random() < 0.3:
        groups = []
        while r:
            groups.insert(0, r[-5:])
            r = r[:-5]
        return " ".join(groups)
    return r


def ean():
    body = "".join(rng.choice("0123456789") for _ in range(12))
    s = sum(int(c) * (1 if k % 2 == 0 else 3) for k, c in enumerate(body))
    return body + str((10 - s % 10) % 10)


def date():
    return f"{rng.randint(1, 28)}.{rng.randint(1, 12)}.{rng.randint(1990, 2030)}"


def number():
    n = str(rng.randint(1, 9999))
    return n + "," + f"{rng.randint(0, 99):02d}" if rng.random() < 0.4 else n


def expression():
    parts = [number()]
    for _ in range(rng.randint(1, 3)):
        parts += [rng.choice("+-*/"), number()]
    if len(parts) >= 5 and rng.random() < 0.2:
        parts = ["("] + parts[:3] + [")"] + parts[3:]
    return ("=" if rng.random() < 0.5 else "") + "".join(parts)


def rule():
    k = rng.random()
    if k < 0.35:
        return f"{rng.randint(1, 28)}.kk+{rng.randint(0, 3)}.vv"
    if k < 0.5:
        return f"31.kk+{rng.randint(0, 2)}.vv"
    if k < 0.75:
        return f"nyt{rng.choice('+-')}{rng.randint(0, 60)}"
    return rng.choice(["ma", "ti", "ke", "to", "pe", "la", "su"]) + rng.choice(["", "1", "2"])


if len(sys.argv) > 3 and sys.argv[3] == "tool":
    for name, make, spoilt in (("account", luhn_account, 0.3), ("ref", reference, 0.3), ("ean", ean, 0.3),
                               ("date", date, 0), ("calc", expression, 0), ("rule", rule, 0)):
        rng = random.Random(f"{name}20261212")
        with open(f"{folder}/{name}.txt", "w") as out:
            for _ in range(N):
                v = make()
                out.write((spoil(v) if rng.random() < spoilt else v) + "\n")
