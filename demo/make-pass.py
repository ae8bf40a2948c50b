#!/usr/bin/env python3
"""Writes pass.kss: a recorded pass of the demo satellite TW1SAT in the station's KISS log format
(a timestamp record before each frame). Run it again only to change the recording."""
import math
import struct

FEND, FESC, TFEND, TFESC = 0xC0, 0xDB, 0xDC, 0xDD
START_MS = 1663590896789  # 2022-09-19 12:34:56.789 UTC


def stuff(data):
    out = bytearray()
    for b in data:
        if b == FEND:
            out += bytes([FESC, TFEND])
        elif b == FESC:
            out += bytes([FESC, TFESC])
        else:
            out.append(b)
    return bytes(out)


def address(call, ssid, last):
    call = call.ljust(6)
    return bytes(ord(c) << 1 for c in call) + bytes([0x60 | (ssid << 1) | (1 if last else 0)])


def telemetry(n):
    """A beacon: a frame counter, voltages, currents and temperatures, as a small satellite sends."""
    t = n * 1.5
    battery_mv = int(8120 + 60 * math.sin(t / 40))
    solar_ma = max(0, int(420 * math.sin(t / 25)))
    temps = [int(21 + 4 * math.sin(t / 30 + k)) & 0xFF for k in range(4)]
    mode = 0x03 if n % 10 else 0xC0  # now and then a byte that must be escaped on the wire
    return struct.pack(">HHhB4B", n, battery_mv, solar_ma, mode, *temps) + b"TW1SAT beacon"


def main():
    log = bytearray()
    for n in range(40):
        ax25 = address("CQ", 0, False) + address("TW1SAT", 1, True) + bytes([0x03, 0xF0]) + telemetry(n)
        frame = bytes([FEND, 0x00]) + stuff(ax25) + bytes([FEND])
        ms = START_MS + n * 1500
        log += bytes([FEND, 0x09]) + stuff(struct.pack(">Q", ms)) + bytes([FEND]) + frame
    with open("pass.kss", "wb") as f:
        f.write(log)


if __name__ == "__main__":
    main()
