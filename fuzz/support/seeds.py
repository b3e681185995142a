#!/usr/bin/env python3
"""Makes a fuzz target's seed corpus from the string literals of test sources.

    fuzz/support/seeds.py TARGET [--prefix HEX] [--pairs] TEST_SOURCE...

Each literal (adjacent literals joined) of the sources becomes one file of fuzz/corpus/TARGET/,
named by its hash, with the prefix bytes in front when given (targets whose first byte picks
their settings). With --pairs, every two neighbouring literals also make one seed, joined by a
line feed (operand pairs of the decimal target).
"""
import hashlib
import os
import re
import sys

ESCAPES = {'n': b'\n', 'r': b'\r', 't': b'\t', '\\': b'\\', '"': b'"', "'": b"'", '0': b'\0', 'a': b'\a',
           'b': b'\b', 'f': b'\f', 'v': b'\v', '?': b'?'}


def literal_bytes(body):
    out = bytearray()
    i = 0
    while i < len(body):
        c = body[i]
        if c != '\\':
            out += c.encode('utf-8')
            i += 1
            continue
        n = body[i + 1]
        if n == 'x':
            j = i + 2
            while j < len(body) and body[j] in '0123456789abcdefABCDEF':
                j += 1
            out.append(int(body[i + 2:j], 16) & 0xFF)
            i = j
        elif n in '01234567':
            j = i + 1
            while j < len(body) and j < i + 4 and body[j] in '01234567':
                j += 1
            out.append(int(body[i + 1:j], 8) & 0xFF)
            i = j
        else:
            out += ESCAPES.get(n, n.encode('utf-8'))
            i += 2
    return bytes(out)


def literals(source):
    """The string literals of a source, neighbours joined as the compiler joins them."""
    text = re.sub(r'//[^\n]*', '', source)
    found = []
    joined = None
    for match in re.finditer(r'"((?:[^"\\\n]|\\.)*)"|([^\s"])', text):
        if match.group(1) is not None:
            piece = literal_bytes(match.group(1))
            joined = piece if joined is None else joined + piece
        else:
            if joined is not None:
                found.append(joined)
            joined = None
    if joined is not None:
        found.append(joined)
    return found


def main():
    args = sys.argv[1:]
    target = args.pop(0)
    prefix = b''
    pairs = False
    if args and args[0] == '--prefix':
        prefix = bytes.fromhex(args[1])
        args = args[2:]
    if args and args[0] == '--pairs':
        pairs = True
        args = args[1:]
    folder = os.path.join(os.path.dirname(__file__), '..', 'corpus', target)
    os.makedirs(folder, exist_ok=True)
    seeds = set()
    for path in args:
        with open(path, encoding='utf-8') as f:
            found = [s for s in literals(f.read()) if s]
        seeds.update(found)
        if pairs:
            seeds.update(a + b'\n' + b for a, b in zip(found, found[1:]))
    for seed in seeds:
        data = prefix + seed
        name = hashlib.sha1(data).hexdigest()[:16]
        with open(os.path.join(folder, name), 'wb') as f:
            f.write(data)
    print(f'{target}: {len(seeds)} seeds')


if __name__ == '__main__':
    main()
