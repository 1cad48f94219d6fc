#!/usr/bin/env python3
"""Writes music WAV files whose LIST/INFO chunk is malformed, one per variant,
into a folder: a second of quiet 16-bit stereo tone with the LIST chunk before
(or after) its data.

    list_info_wavs.py FOLDER      writes FOLDER/<variant>.wav, prints the names

An INFO text without its terminating zero is common in files from real tools;
the other variants lie about sizes inside the LIST chunk, or of it.
"""
import math
import os
import struct
import sys


def chunk(tag, body, size=None, pad=True):
    n = len(body) if size is None else size
    out = tag + struct.pack("<I", n & 0xFFFFFFFF) + body
    if pad and len(body) % 2:
        out += b"\0"
    return out


def info(*entries):
    return b"INFO" + b"".join(entries)


def tone():
    frames = 44100
    pcm = bytearray()
    for i in range(frames):
        v = int(3000 * math.sin(2 * math.pi * 441 * i / 44100))
        pcm += struct.pack("<hh", v, v)
    return bytes(pcm)


FMT = chunk(b"fmt ", struct.pack("<HHIIHH", 1, 2, 44100, 44100 * 4, 4, 16))

# name: (LIST chunk bytes, where: "before" or "after" the data)
VARIANTS = {
    # texts without their terminating zero, of even and odd lengths, first and last
    "text_unterminated": (chunk(b"LIST", info(chunk(b"INAM", b"Gion"))), "before"),
    "text_unterminated_odd": (chunk(b"LIST", info(chunk(b"INAM", b"Gions", pad=False))), "before"),
    "text_last_unterminated": (
        chunk(b"LIST", info(chunk(b"INAM", b"Gion\0\0"), chunk(b"IART", b"Biwa"))), "before"),
    "copyright_unterminated": (chunk(b"LIST", info(chunk(b"ICOP", b"(c) 2026"))), "before"),
    # an entry longer than the LIST that holds it
    "entry_past_list": (chunk(b"LIST", info(chunk(b"INAM", b"Gion", size=4000))), "before"),
    "entry_size_4g": (chunk(b"LIST", info(chunk(b"INAM", b"Gion", size=0xFFFFFFFF))), "before"),
    # a LIST too short to say its type
    "list_no_type": (chunk(b"LIST", b"IN"), "before"),
    "list_type_cut": (chunk(b"LIST", b"INF", pad=True), "before"),
    # an INFO text with no zero anywhere, ending the file
    "list_after_data_unterminated": (chunk(b"LIST", info(chunk(b"INAM", b"Gion" * 64))), "after"),
    # a LIST that says it runs past the end of the file
    "list_past_file": (chunk(b"LIST", info(chunk(b"INAM", b"Gion\0\0")), size=0x7FFFFFF0), "before"),
}


def write(folder, name):
    lst, where = VARIANTS[name]
    data = chunk(b"data", tone())
    body = FMT + (lst + data if where == "before" else data + lst)
    riff = b"RIFF" + struct.pack("<I", 4 + len(body)) + b"WAVE" + body
    path = os.path.join(folder, name + ".wav")
    with open(path, "wb") as f:
        f.write(riff)
    return path


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    for name in VARIANTS:
        write(folder, name)
        print(name)


if __name__ == "__main__":
    main()
