#!/usr/bin/env python3
"""A player's own Mozc user dictionary file, written and read back without
the game's code (the wire format of Mozc's user_dictionary_storage.proto).

mozc_dictionary.py write FILE NAME READING WORD...   one dictionary of one word per triple
mozc_dictionary.py list FILE                      NAME<tab>WORDS<tab>READING=WORD,... per dictionary
"""
import sys


def varint(v):
    out = b''
    while v >= 0x80:
        out += bytes([(v & 0x7F) | 0x80])
        v >>= 7
    return out + bytes([v])


def field(n, body):
    return varint(n << 3 | 2) + varint(len(body)) + body


def fields(b):
    i = 0
    while i < len(b):
        key, i = read_varint(b, i)
        n, wire = key >> 3, key & 7
        if wire == 0:
            v, i = read_varint(b, i)
            yield n, v
        elif wire == 2:
            ln, i = read_varint(b, i)
            if i + ln > len(b):
                raise ValueError('a field past the end')
            yield n, b[i:i + ln]
            i += ln
        else:
            raise ValueError(f'wire type {wire}')


def read_varint(b, i):
    v = shift = 0
    while True:
        c = b[i]
        i += 1
        v |= (c & 0x7F) << shift
        shift += 7
        if not c & 0x80:
            return v, i


def main():
    if sys.argv[1] == 'write':
        path, rest = sys.argv[2], sys.argv[3:]
        out = b''
        for i in range(0, len(rest) - 2, 3):
            name, reading, word = rest[i:i + 3]
            entry = field(1, reading.encode()) + field(2, word.encode()) + varint(5 << 3) + varint(1)
            d = varint(1 << 3) + varint(424242 + i) + field(3, name.encode()) + field(4, entry)
            out += field(2, d)
        with open(path, 'wb') as f:
            f.write(out)
        return
    with open(sys.argv[2], 'rb') as f:
        data = f.read()
    for n, d in fields(data):
        if n != 2:
            continue
        name, words = '', []
        for m, v in fields(d):
            if m == 3:
                name = v.decode()
            if m == 4:
                e = dict(fields(v))
                words.append(e.get(1, b'').decode() + '=' + e.get(2, b'').decode())
        print(f'{name}\t{len(words)}\t{",".join(words[:3])}')


if __name__ == '__main__':
    main()
