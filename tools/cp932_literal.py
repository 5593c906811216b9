#!/usr/bin/env python3
"""Prints the C string literal that holds the CP932 bytes of a UTF-8 text.

Message tables keep the readable text beside these bytes; run this to make the
bytes of a new or changed message, e.g.

    tools/cp932_literal.py 'パラメータが不正です\\n'

Every byte outside printable ASCII, and the backslash and double quote, is
written as a hex escape. A printable byte that follows a hex escape starts a
new literal piece, so that it is never read as part of the escape.
"""
import sys


def literal(text: str) -> str:
    out = ['"']
    after_escape = False
    for byte in text.encode("cp932"):
        ch = chr(byte)
        if byte == 0x0A:
            out.append("\\n")
            after_escape = False
        elif 0x20 <= byte < 0x7F and ch not in '\\"':
            if after_escape:
                out.append('" "')
            out.append(ch)
            after_escape = False
        else:
            out.append("\\x%02X" % byte)
            after_escape = True
    out.append('"')
    return "".join(out)


def main() -> int:
    if len(sys.argv) < 2:
        print(__doc__.strip())
        return 2
    for arg in sys.argv[1:]:
        print(literal(arg.encode().decode("unicode_escape").encode("latin-1").decode("utf-8")))
    return 0


if __name__ == "__main__":
    sys.exit(main())
