#!/usr/bin/env python3
"""Writes a simulated-controller script that floods the viewer with rounded
rectangles: BATCHES messages 20114 of PER records each, every rectangle its
own colour, then a long pause so that the viewer stays connected.

    python3 tools/controller_sim/scripts/make_flood.py 4 25000 16 > /tmp/flood.sim
    zcontroller-sim --password pw --script /tmp/flood.sim &
    /usr/bin/time -v zviewer --connect 127.0.0.1:PORT --password pw --headless \\
        --screenshot /tmp/flood.png --wait-ms 3000

A batch holds at most 25,600 records (39 bytes each, 1,000,000 per message).
"""
import sys


def main():
    if len(sys.argv) != 4:
        sys.exit("usage: make_flood.py BATCHES PER RADIUS")
    batches, per, radius = (int(a) for a in sys.argv[1:])
    if not (1 <= per <= 25600 and 0 <= radius <= 255 and batches >= 0):
        sys.exit("PER is 1 to 25600, RADIUS 0 to 255")
    print("wait 20000")
    print("20117 0 i:0 cb:0x1B2430 cb:0x1B2430 b:0")
    for b in range(batches):
        records = []
        for i in range(per):
            n = b * per + i
            x, y = (n % 24) * 42, ((n // 24) % 14) * 40
            colour = (0x204060 + n * 97 % 0x9F9F9F) & 0xFFFFFF
            records.append("i:0 i:%d i:0x0FF00001 sr:%d,%d,48,40 sr:%d,%d,48,40 i:0 cb:0x%06X cb:0x%06X b:%d"
                           % (1000 + n, x, y, x, y, colour, colour, radius))
        print("20114 %d %s" % (per - 1, " ".join(records)))
    print("sleep 600000")


main()
