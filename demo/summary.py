#!/usr/bin/env python3
"""Prints what a demo run did: frames received, log records written, requests the sink accepted,
and the event-log lines that report a failure. A KISS connection that failed and was made again
later (a soundmodem still starting when the station first connects, as on a slow or emulated
machine) is shown as recovered, not as a failure."""
import glob
import json
import os
import sys

FAILURE_MARKS = ("not written", "-> Error", "dropped", "not saved", "cannot ", "lost")
CONNECTION_FAILED = " -> Error"
CONNECTED = " -> Connected"


def recovered(output, index):
    """Whether the KISS connection that failed on line `index` was made later."""
    return CONNECTION_FAILED in output[index] and any(CONNECTED in line for line in output[index + 1:])


def main(station):
    with open(os.path.join(station, "tellwick.out"), encoding="utf-8", errors="replace") as f:
        output = f.read().splitlines()
    received = sum(" | len: " in line for line in output)
    marked = [i for i, line in enumerate(output) if any(mark in line for mark in FAILURE_MARKS)]
    failures = [output[i] for i in marked if not recovered(output, i)]
    recoveries = [output[i] for i in marked if recovered(output, i)]
    records = 0
    for path in glob.glob(os.path.join(station, "logs", "**", "*.kss"), recursive=True):
        with open(path, "rb") as f:
            records += f.read().count(b"\xc0\x09")  # a timestamp record opens every log record
    accepted = 0
    sink = os.path.join(station, "sink.jsonl")
    if os.path.exists(sink):
        with open(sink, encoding="utf-8") as f:
            accepted = sum(json.loads(line).get("status") == 201 for line in f if line.strip())
    print(f"frames received: {received}")
    print(f"records written: {records}")
    print(f"requests accepted: {accepted}")
    for line in recoveries:
        print(f"recovered: {line}")
    for line in failures:
        print(f"failure: {line}")
    ok = received > 0 and received == records == accepted and not failures
    print("every received frame was logged and accepted" if ok else "MISMATCH: see above")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
