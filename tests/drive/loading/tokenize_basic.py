#!/usr/bin/env python3
"""Turns a BASIC V2 program text into a .prg loading at $0801, crunched as
the C64's own line editor does it: keywords outside quotes become tokens
(the first keyword of the table that matches wins), nothing after REM and
nothing inside DATA is crunched.

    tokenize_basic.py IN.bas OUT.prg

A line may hold the mark {SUM}: it becomes the six-digit sum of the bytes
of every line after that one up to the end of the program (the two zero
bytes included), as they lie in memory at $0801. A program can so check
that it arrived whole."""
import sys

KEYWORDS = [
    "END", "FOR", "NEXT", "DATA", "INPUT#", "INPUT", "DIM", "READ", "LET", "GOTO", "RUN", "IF",
    "RESTORE", "GOSUB", "RETURN", "REM", "STOP", "ON", "WAIT", "LOAD", "SAVE", "VERIFY", "DEF",
    "POKE", "PRINT#", "PRINT", "CONT", "LIST", "CLR", "CMD", "SYS", "OPEN", "CLOSE", "GET", "NEW",
    "TAB(", "TO", "FN", "SPC(", "THEN", "NOT", "STEP", "+", "-", "*", "/", "^", "AND", "OR", ">",
    "=", "<", "SGN", "INT", "ABS", "USR", "FRE", "POS", "SQR", "RND", "LOG", "EXP", "COS", "SIN",
    "TAN", "ATN", "PEEK", "LEN", "STR$", "VAL", "ASC", "CHR$", "LEFT$", "RIGHT$", "MID$", "GO",
]
TOKEN_DATA = 0x83
TOKEN_REM = 0x8F
LOAD_ADDRESS = 0x0801
SUM_MARK = "{SUM}"
SUM_DIGITS = 6


def crunch(text):
    out = bytearray()
    i = 0
    quoted = in_data = in_rem = False
    while i < len(text):
        c = text[i]
        if in_rem or quoted or (in_data and c != ":"):
            if c == '"':
                quoted = not quoted
            out.append(ord(c))
            i += 1
            continue
        if c == '"':
            quoted = True
            out.append(ord(c))
            i += 1
            continue
        if c == ":":
            in_data = False
        for n, word in enumerate(KEYWORDS):
            if text.startswith(word, i):
                token = 0x80 + n
                out.append(token)
                i += len(word)
                in_data = token == TOKEN_DATA
                in_rem = token == TOKEN_REM
                break
        else:
            out.append(ord(c))
            i += 1
    return out


def layout(lines):
    """The program bytes (without the load address) and each line's offset."""
    body = bytearray()
    offsets = []
    for number, text in lines:
        offsets.append(len(body))
        content = crunch(text)
        link = LOAD_ADDRESS + len(body) + 4 + len(content) + 1
        body += bytes([link & 0xFF, link >> 8, number & 0xFF, number >> 8]) + content + b"\0"
    body += b"\0\0"
    return body, offsets


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: tokenize_basic.py IN.bas OUT.prg")
    lines = []
    for raw in open(sys.argv[1], encoding="ascii").read().splitlines():
        raw = raw.strip()
        if not raw:
            continue
        number, _, text = raw.partition(" ")
        if not number.isdigit() or int(number) > 63999:
            sys.exit(f"tokenize_basic.py: bad line number in: {raw}")
        lines.append((int(number), text.upper()))
    marked = [n for n, (_, text) in enumerate(lines) if SUM_MARK in text]
    if len(marked) > 1:
        sys.exit("tokenize_basic.py: more than one {SUM} mark")
    if marked:
        # The digits have a fixed width, so the sum does not move the lines
        # it is taken over.
        m = marked[0]
        number, text = lines[m]
        lines[m] = (number, text.replace(SUM_MARK, "0" * SUM_DIGITS))
        body, offsets = layout(lines)
        if m + 1 >= len(lines):
            sys.exit("tokenize_basic.py: the {SUM} line must not be the last")
        total = sum(body[offsets[m + 1]:])
        lines[m] = (number, text.replace(SUM_MARK, f"{total:0{SUM_DIGITS}d}"))
    body, _ = layout(lines)
    with open(sys.argv[2], "wb") as f:
        f.write(bytes([LOAD_ADDRESS & 0xFF, LOAD_ADDRESS >> 8]) + body)


main()
