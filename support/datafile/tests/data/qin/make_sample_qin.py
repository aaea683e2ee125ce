#!/usr/bin/env python3
"""Writes sample_le.QIN and sample_be.QIN: one small results database in
little- and big-endian byte order, made without the data handling system.

Layout (4-byte words, word 1 first): the control area
  1  "VETRAK  " (header 2051, 2 text words), 5, MRC 1124, size code 1, format 1, 0
  9  "FILENAME", 5, the packed name "sample.QIN" (header 2564, 3 text words)
  17 "ALLOCATE", 11, the account 2, ISAV 21, 0, 0, IPL1 2049, IPL2 2147483641,
     IPLU 1025, 0, 0, 0
  31 "IEND    ", 5, 0, 0, 0, 0
then the data words 1025 ... 1124, value(k) = 7919 * k - 500000 for k = 1 ... 100,
and zeros up to word 2048. Numbers follow the byte order; characters stay in
storage order (the first character in the lowest byte) in both files.
"""
import struct
import sys

TEXT = object()


def packed(text, length):
    text = text.ljust(length)[:length]
    nwords = (len(text) - 1) // 4 + 2
    chars = text.ljust(4 * (nwords - 1)).encode("ascii")
    return [256 * len(text) + nwords] + [(TEXT, chars[i:i + 4]) for i in range(0, len(chars), 4)]


def keyword(name):
    return packed(name, 8)


def words():
    w = []
    w += keyword("VETRAK") + [5, 1124, 1, 1, 0]
    name = packed("sample.QIN", 10)
    w += keyword("FILENAME") + [len(name) + 1] + name
    w += keyword("ALLOCATE") + [11, 2, 21, 0, 0, 2049, 2147483641, 1025, 0, 0, 0]
    w += keyword("IEND") + [5, 0, 0, 0, 0]
    assert len(w) == 38, len(w)
    w += [0] * (1024 - len(w))
    w += [7919 * k - 500000 for k in range(1, 101)]
    w += [0] * (2048 - len(w))
    return w


def write(path, order):
    with open(path, "wb") as f:
        for v in words():
            if isinstance(v, tuple):
                f.write(v[1])
            else:
                f.write(struct.pack(order + "i", v))


if __name__ == "__main__":
    folder = sys.argv[1] if len(sys.argv) > 1 else "."
    write(folder + "/sample_le.QIN", "<")
    write(folder + "/sample_be.QIN", ">")
