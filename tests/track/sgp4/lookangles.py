#!/usr/bin/python3
"""Test oracle: look angles of every set in a three-line file, from Debian's python3-sgp4 (TEME
states) turned to the station by the IAU 1982 sidereal time, on the WGS-84 ellipsoid.

Usage: lookangles.py FILE.tle  ->  one JSON object per line:
  {"sat", "lat", "lon", "height" (km), "time" (UTC seconds), "az", "el", "range", "rate"}
"""
import json
import math
import sys

from sgp4.api import Satrec
from sgp4.propagation import gstime

STATIONS = [(48.15, 11.58, 0.52), (-33.93, 18.42, 0.05), (64.84, -147.72, 0.14)]
STEP = 1200           # seconds
SPAN = 86400          # either side of the epoch
A = 6378.137
F = 1 / 298.257223563
E2 = F * (2 - F)
OMEGA = 7.2921159e-5  # rad/s


def station_ecef(lat, lon, h):
    phi, lam = math.radians(lat), math.radians(lon)
    n = A / math.sqrt(1 - E2 * math.sin(phi) ** 2)
    return ((n + h) * math.cos(phi) * math.cos(lam), (n + h) * math.cos(phi) * math.sin(lam),
            (n * (1 - E2) + h) * math.sin(phi))


def look(r, v, theta, lat, lon, h):
    c, s = math.cos(theta), math.sin(theta)
    x, y, z = c * r[0] + s * r[1], -s * r[0] + c * r[1], r[2]
    vx, vy, vz = c * v[0] + s * v[1] + OMEGA * y, -s * v[0] + c * v[1] - OMEGA * x, v[2]
    sx, sy, sz = station_ecef(lat, lon, h)
    d = (x - sx, y - sy, z - sz)
    rng = math.sqrt(sum(k * k for k in d))
    phi, lam = math.radians(lat), math.radians(lon)
    east = -math.sin(lam) * d[0] + math.cos(lam) * d[1]
    north = (-math.sin(phi) * math.cos(lam) * d[0] - math.sin(phi) * math.sin(lam) * d[1]
             + math.cos(phi) * d[2])
    up = (math.cos(phi) * math.cos(lam) * d[0] + math.cos(phi) * math.sin(lam) * d[1]
          + math.sin(phi) * d[2])
    az = math.degrees(math.atan2(east, north)) % 360
    el = math.degrees(math.asin(up / rng))
    rate = (d[0] * vx + d[1] * vy + d[2] * vz) / rng
    return az, el, rng, rate


def main():
    lines = [l.rstrip() for l in open(sys.argv[1])]
    for i in range(0, len(lines) - 2, 3):
        name, l1, l2 = lines[i:i + 3]
        sat = Satrec.twoline2rv(l1, l2)
        epoch = (sat.jdsatepoch + sat.jdsatepochF - 2440587.5) * 86400
        start = int(epoch) - SPAN
        for t in range(start, start + 2 * SPAN + 1, STEP):
            jd = 2440587.5 + t // 86400
            fr = (t % 86400) / 86400
            error, r, v = sat.sgp4(jd, fr)
            if error:
                continue
            theta = gstime(jd + fr)
            for lat, lon, h in STATIONS:
                az, el, rng, rate = look(r, v, theta, lat, lon, h)
                print(json.dumps({"sat": name, "lat": lat, "lon": lon, "height": h, "time": t,
                                  "az": az, "el": el, "range": rng, "rate": rate}))


if __name__ == "__main__":
    main()
