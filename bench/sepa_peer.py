#!/usr/bin/env python3
"""The credit-transfer file's peer: a plain Python writer of the same payments as `kuvero sepa`.

    sepa_peer.py make N PAYMENTS.csv          writes N payments as the tool reads them
    sepa_peer.py write PAYMENTS.csv OUT.xml COUNTERS
                                              writes the file of one payment per block

The writer does the work the tool does for a file, without the checks of the values: it reads
the semicolon-separated payments, draws the message identifier and one payment-information
identifier per payment from SQLite counter files in COUNTERS (one durable transaction per
counter, every number its own row, as the tool's counters keep them), escapes the texts for XML,
builds the file in memory in CR LF lines and writes it through a temporary file that is
fsync'ed and renamed into place.
"""
import csv
import datetime
import os
import sqlite3
import sys


def reference(n):
    # A Finnish reference: the digits and their 7-3-1 check digit.
    digits = str(1000 + n)
    weights = (7, 3, 1)
    s = sum(int(d) * weights[i % 3] for i, d in enumerate(reversed(digits)))
    return digits + str((10 - s % 10) % 10)


def iban_fi(n):
    # A Finnish account (bank 123456) with its Luhn check digit, then the IBAN's check digits.
    body = "123456" + "%07d" % n
    s = 0
    for i, ch in enumerate(reversed(body)):
        d = int(ch) * (2 if i % 2 == 0 else 1)
        s += d // 10 + d % 10
    bban = body + str((10 - s % 10) % 10)
    return "FI%02d%s" % (98 - int(bban + "151800") % 97, bban)


def make(n, path):
    with open(path, "w", encoding="utf-8", newline="") as f:
        f.write("name;iban;bic;amount;reference;message\r\n")
        for i in range(n):
            # Every fourth payee's name needs escaping, every other row carries a message.
            name = "Saaja %d%s Oy" % (i, " & Pörssi" if i % 4 == 0 else "")
            amount = "%d,%02d" % (10 + i % 5000, i % 100)
            if i % 2:
                f.write('%s;%s;NDEAFIHH;%s;%s;\r\n' % (name, iban_fi(i), amount, reference(i)))
            else:
                f.write('%s;%s;NDEAFIHH;%s;;Lasku %d <%d>\r\n' % (name, iban_fi(i), amount, i, i % 7))


def escape(text):
    return (text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")
            .replace("'", "&apos;").replace('"', "&quot;"))


def draw(path, table, start, n):
    """The first of n new numbers, all drawn in one durable transaction."""
    db = sqlite3.connect(path, isolation_level=None)
    try:
        db.execute("PRAGMA synchronous = FULL")
        db.execute("BEGIN IMMEDIATE")
        db.execute("CREATE TABLE IF NOT EXISTS %s (%s LONG)" % (table, table))
        db.execute("CREATE INDEX IF NOT EXISTS %s_suurin ON %s (%s)" % (table, table, table))
        last = db.execute("SELECT MAX(%s) FROM %s" % (table, table)).fetchone()[0]
        first = (last if last is not None else start) + 1
        db.executemany("INSERT INTO %s (%s) VALUES (?)" % (table, table), ((k,) for k in range(first, first + n)))
        db.execute("COMMIT")
        return first
    finally:
        db.close()


def write(payments, out, counters):
    with open(payments, encoding="utf-8", newline="") as f:
        rows = list(csv.reader(f, delimiter=";"))
    head = [c.strip().lower() for c in rows[0]]
    col = {c: k for k, c in enumerate(head)}
    pays = []
    for r in rows[1:]:
        if not any(x.strip() for x in r):
            continue
        get = lambda c: r[col[c]].strip() if c in col else ""
        amount = get("amount").replace(" ", "").replace(",", ".")
        pays.append((get("name"), get("iban").replace(" ", "").upper(), get("bic").upper(),
                     "%.2f" % float(amount), get("reference").replace(" ", "").upper(), get("message")))

    msg = draw(os.path.join(counters, "sepamsg.oma"), "MsgId", 10000000, 1)
    pmt = draw(os.path.join(counters, "sepapmt.oma"), "PmtInfId", 11000000, len(pays))
    now = datetime.datetime.now()
    stamp, day = now.strftime("%Y%m%d%H%M%S"), now.strftime("%Y%m%d")
    lines = [
        '<?xml version="1.0" encoding="UTF-8"?>',
        '<Document  xmlns = "urn:iso:std:iso:20022:tech:xsd:pain.001.001.02" '
        'xmlns:xsi = "http://www.w3.org/2001/XMLSchema-instance" '
        'xsi:schemaLocation = "urn:iso:std:iso:20022:tech:xsd:pain.001.001.02 pain.001.001.02.xsd">',
        "<pain.001.001.02>", "<GrpHdr>", "<MsgId>1--%s-%d</MsgId>" % (stamp, msg),
        "<CreDtTm>%s+02:00</CreDtTm>" % now.strftime("%Y-%m-%dT%H:%M:%S"), "<BtchBookg>true</BtchBookg>",
        "<NbOfTxs>%d</NbOfTxs>" % len(pays), "<Grpg>MIXD</Grpg>", "<InitgPty>", "<Nm>%s</Nm>" % escape("Maksaja Oy"),
        "<Id>", "<OrgId>", "<BkPtyId>0123456789</BkPtyId>", "</OrgId>", "</Id>", "</InitgPty>", "</GrpHdr>"]
    add = lines.append
    for k, (name, iban, bic, amount, ref, message) in enumerate(pays):
        ident = "1--%s-%d" % (day, pmt + k)
        lines.extend(("<PmtInf>", "<PmtInfId>%s</PmtInfId>" % ident, "<PmtMtd>TRF</PmtMtd>",
                      "<ReqdExctnDt>2024-08-30</ReqdExctnDt>", "<Dbtr>", "<Id>", "<OrgId>",
                      "<BkPtyId>0123456789</BkPtyId>", "</OrgId>", "</Id>", "</Dbtr>", "<DbtrAcct>", "<Id>",
                      "<IBAN>FI5542345670000081</IBAN>", "</Id>", "</DbtrAcct>", "<DbtrAgt>", "<FinInstnId>",
                      "<BIC>HELSFIHH</BIC>", "</FinInstnId>", "</DbtrAgt>", "<CdtTrfTxInf>", "<PmtId>",
                      "<EndToEndId>%s</EndToEndId>" % escape(ident), "</PmtId>", "<Amt>",
                      '<InstdAmt Ccy="EUR">%s</InstdAmt>' % amount, "</Amt>", "<CdtrAgt>", "<FinInstnId>",
                      "<BIC>%s</BIC>" % escape(bic), "</FinInstnId>", "</CdtrAgt>", "<Cdtr>",
                      "<Nm>%s</Nm>" % escape(name), "</Cdtr>", "<CdtrAcct>", "<Id>", "<IBAN>%s</IBAN>" % escape(iban),
                      "</Id>", "</CdtrAcct>"))
        if ref:
            lines.extend(("<RmtInf>", "<Strd>", "<CdtrRefInf>", "<CdtrRefTp>", "<Cd>SCOR</Cd>", "</CdtrRefTp>",
                          "<CdtrRef>%s</CdtrRef>" % escape(ref), "</CdtrRefInf>", "</Strd>", "</RmtInf>"))
        elif message:
            lines.extend(("<RmtInf>", "<Ustrd>%s</Ustrd>" % escape(message), "</RmtInf>"))
        add("</CdtTrfTxInf>")
        add("</PmtInf>")
    add("</pain.001.001.02>")
    add("</Document>")
    data = ("\r\n".join(lines) + "\r\n").encode("utf-8")

    folder = os.path.dirname(os.path.abspath(out))
    tmp = os.path.join(folder, "." + os.path.basename(out) + ".%d" % os.getpid())
    fd = os.open(tmp, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644)
    try:
        view = memoryview(data)
        while view:
            view = view[os.write(fd, view):]
        os.fsync(fd)
    finally:
        os.close(fd)
    os.rename(tmp, out)
    dfd = os.open(folder, os.O_RDONLY)
    try:
        os.fsync(dfd)
    finally:
        os.close(dfd)


if __name__ == "__main__":
    if len(sys.argv) == 4 and sys.argv[1] == "make":
        make(int(sys.argv[2]), sys.argv[3])
    elif len(sys.argv) == 5 and sys.argv[1] == "write":
        write(sys.argv[2], sys.argv[3], sys.argv[4])
    else:
        sys.exit(__doc__)
