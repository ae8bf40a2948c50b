#pragma once

#include <QtGlobal>

// The upload queue kept on disk: the requests held there only (not in memory too), the bytes of
// its files and the room they may take (UPLOAD_BACKLOG_MB).
struct BacklogOnDisk {
    qint64 requests = 0;
    qint64 bytes = 0;
    qint64 capBytes = 0;
};
