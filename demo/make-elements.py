#!/usr/bin/env python3
"""Writes an element-set file for the demo satellite TW1SAT: a geosynchronous orbit over the given
longitude with the current moment as its epoch, so that the satellite stands above the demo station
whenever the demo runs. A small inclination makes it trace a narrow figure eight across the sky in a
day, so the passes window and the status page have a track to draw."""
import argparse
import datetime


INCLINATION = 6.0  # degrees


def day_number(date):
    return (date - datetime.date(1978, 1, 1)).days


def sidereal_angle(now):
    """Greenwich mean sidereal angle in degrees, as the station computes it."""
    fraction = (now.hour + now.minute / 60 + now.second / 3600) / 24
    t = (day_number(now.date()) + 2443509.5 - 2451545) / 36525
    angle = 100.460618375 + 36000.7700536083 * t + 0.0003879333 * t * t - t ** 3 / 38710000
    return (angle + 360.98564736629 * fraction) % 360


def checksum(line):
    return sum(int(c) if c.isdigit() else 1 if c == "-" else 0 for c in line) % 10


def element_lines(norad, longitude, now):
    now = now.replace(microsecond=0)
    year_day = now.timetuple().tm_yday + (now.hour * 3600 + now.minute * 60 + now.second) / 86400
    epoch = f"{now.year % 100:02d}{year_day:012.8f}"
    # With no eccentricity, and starting at its ascending node, the satellite's celestial longitude is
    # its mean anomaly.
    anomaly = (sidereal_angle(now) + longitude) % 360
    line1 = f"1 {norad:05d}U 22001A   {epoch}  .00000000  00000-0  00000-0 0  999"
    line2 = f"2 {norad:05d} {INCLINATION:8.4f} {anomaly:8.4f} 0001000 {0.0:8.4f} {0.0:8.4f} {1.00273791:11.8f}{10:5d}"
    return [line + str(checksum(line)) for line in (line1, line2)]


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--lon", type=float, required=True, help="station longitude, east positive")
    parser.add_argument("--out", required=True)
    parser.add_argument("--name", default="TW1SAT")
    parser.add_argument("--norad", type=int, default=99999)
    args = parser.parse_args()
    now = datetime.datetime.now(datetime.timezone.utc)
    lines = [args.name] + element_lines(args.norad, args.lon, now)
    with open(args.out, "w", newline="") as f:
        f.write("\r\n".join(lines) + "\r\n")


if __name__ == "__main__":
    main()
