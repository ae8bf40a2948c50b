#pragma once

#include "track/timebase.h"

#include <cstdint>

// Whole UTC seconds since 1970-01-01 00:00:00 (no leap seconds), for stepping through time.
using UtcSeconds = std::int64_t;

CycleTime CycleTimeAt(UtcSeconds seconds);
