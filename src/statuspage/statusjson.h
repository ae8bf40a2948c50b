#pragma once

#include "statuspage/statussnapshot.h"

#include <QByteArray>

// The snapshot as one JSON object for scripts (the layout is documented in README).
QByteArray StatusJson(const StatusSnapshot &snapshot);
