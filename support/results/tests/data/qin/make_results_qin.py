#!/usr/bin/env python3
"""Writes results_le.QIN and results_be.QIN, one results database in little-
and big-endian byte order made without the results layer, and
results_expected.txt, its records as the check program prints them.

Layout (4-byte words, word 1 first). Control area:
  1  "VETRAK  " 5: MRC, size code 1, format 1, 0
  9  "FILENAME" the packed name
  17 "ALLOCATE" 11: the account (kind 2, ISAV 21, IPL1 2049, IPLU 1025)
  31 "RESULTS " 5: reference 7301, the address of its "PTAB" header, 0, 0
  39 "IEND    " 5: zeros
Data from word 1025: the superelement's list "PTAB" (table word 0 = 7301,
slots = the group headers), then the groups, each a header (the name packed
in 3 words, then 5 words: 5, code, IPTAB, extents in use, allocated
extents) and its table, and the records:
  GCOORD (code 21, one reference): nodes 1, 2, 3
  TEXT   (code 40, no reference): one record with one 72-character line
  BNLOAD (code 52, two references, compatible form 2 x 3): two chained
         records under (1, 3), one under (2, 1); a link word before each.
Numbers follow the byte order; characters stay in storage order.
"""
import struct
import sys

TEXT = object()


def packed(text, length):
    text = text.ljust(length)[:length]
    nwords = (len(text) - 1) // 4 + 2
    chars = text.ljust(4 * (nwords - 1)).encode("ascii")
    return [256 * len(text) + nwords] + [("c", chars[i:i + 4]) for i in range(0, len(chars), 4)]


def real(x):
    return ("f", x)


class Image:
    def __init__(self):
        self.w = {}
        self.top = 1025

    def put(self, at, values):
        for k, v in enumerate(values):
            self.w[at + k] = v

    def take(self, n):
        at = self.top
        self.top += n
        return at


def build():
    img = Image()
    records = []  # (name, words) in the order a walk gives them back
    gcoord = [[real(5.0), real(float(n)), real(0.5 * n), real(-1.25 * n), real(1.0 / n)] for n in (1, 2, 3)]
    line = "Hull made by an independent writer, both byte orders".ljust(72)
    text = [real(24.0), real(1.0), real(0.0), real(1.0), real(72.0)] + packed(line, 72)
    bnload = {(1, 3): [[real(9.0), real(1.0), real(0.0), real(0.0), real(0.0), real(3.0), real(1.5), real(2.5), real(3.5)],
                       [real(9.0), real(1.0), real(0.0), real(0.0), real(0.0), real(3.0), real(-1.5), real(-2.5), real(-3.5)]],
              (2, 1): [[real(7.0), real(2.0), real(0.0), real(0.0), real(0.0), real(1.0), real(42.0)]]}

    ptab = img.take(3 + 5 + 1 + 3)
    heads = []

    def group(name, code, nwtab, nwall, size):
        at = img.take(3 + 5 + 1 + size)
        iptab = at + 8
        img.put(at, packed(name, 8) + [5, code, iptab, nwtab, nwall])
        img.put(iptab, [0] * (size + 1))
        heads.append(at)
        return iptab

    t = group("GCOORD", 21, 3, 3, 3)
    for n, rec in enumerate(gcoord, start=1):
        a = img.take(len(rec))
        img.put(a, rec)
        img.put(t + n, [a])
        records.append(("GCOORD", rec))
    t = group("TEXT", 40, 1, 1, 1)
    a = img.take(len(text))
    img.put(a, text)
    img.put(t + 1, [a])
    records.append(("TEXT", text))
    t = group("BNLOAD", 52, 2 * 100000 + 3, 2 * 100000 + 3, 6)
    for (i, j), chain in sorted(bnload.items()):
        addrs = []
        for rec in chain:
            a = img.take(1 + len(rec)) + 1
            img.put(a, rec)
            addrs.append(a)
        for k, a in enumerate(addrs):
            img.put(a - 1, [addrs[k + 1] if k + 1 < len(addrs) else 0])
        img.put(t + 3 * (i - 1) + j, [addrs[0]])
        records += [("BNLOAD", rec) for rec in chain]
    img.put(ptab, packed("PTAB", 8) + [5, 1, ptab + 8, 3, 3, 7301] + heads)
    mrc = img.top - 1

    ctl = packed("VETRAK", 8) + [5, mrc, 1, 1, 0]
    name = packed("results.QIN", 11)
    ctl += packed("FILENAME", 8) + [len(name) + 1] + name
    ctl += packed("ALLOCATE", 8) + [11, 2, 21, 0, 0, 2049, 2147483641, 1025, 0, 0, 0]
    assert len(ctl) == 30, len(ctl)
    ctl += packed("RESULTS", 8) + [5, 7301, ptab, 0, 0]
    ctl += packed("IEND", 8) + [5, 0, 0, 0, 0]
    img.put(1, ctl)
    words = [img.w.get(k, 0) for k in range(1, 2049)]
    return words, records


def encode(v, order):
    if isinstance(v, tuple) and v[0] == "c":
        return v[1]
    if isinstance(v, tuple) and v[0] == "f":
        return struct.pack(order + "f", v[1])
    return struct.pack(order + "i", v)


def hexword(v):
    return "%08X" % struct.unpack("<I", encode(v, "<"))[0] if not (isinstance(v, tuple) and v[0] == "c") \
        else "%08X" % struct.unpack("<I", v[1])[0]


if __name__ == "__main__":
    folder = sys.argv[1] if len(sys.argv) > 1 else "."
    words, records = build()
    for order, suffix in (("<", "le"), (">", "be")):
        with open(folder + "/results_" + suffix + ".QIN", "wb") as f:
            for v in words:
                f.write(encode(v, order))
    with open(folder + "/results_expected.txt", "w") as f:
        for name, rec in records:
            f.write(name + "".join(" " + hexword(v) for v in rec) + "\n")
