#pragma once

#include "statuspage/statussnapshot.h"

#include <QByteArray>

// The snapshot as one JSON object for scripts (the layout is documented in docs/statuspage.md).
QByteArray StatusJson(const StatusSnapshot &snapshot);
