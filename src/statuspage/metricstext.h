#pragma once

#include "statuspage/statussnapshot.h"

#include <QByteArray>

// The snapshot's counters and gauges in the Prometheus text exposition format (version 0.0.4):
// every family with its # HELP and # TYPE lines; ages in seconds.
QByteArray MetricsText(const StatusSnapshot &snapshot);

// The Content-Type of that text.
inline constexpr char MetricsContentType[] = "text/plain; version=0.0.4; charset=utf-8";
