#pragma once

#include "statuspage/statussnapshot.h"

// The process's figures now: CPU time (the C library's clock), and where the system shows them
// (Linux's /proc), resident memory and open files. `started`: when the program started.
ProcessSummary ReadProcessSummary(const QDateTime &started);
