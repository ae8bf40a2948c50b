#pragma once

#include "statuspage/statussnapshot.h"

#include <QByteArray>
#include <QString>

// The status page: one HTML document with inline CSS, the sky as inline SVG and a small inline
// script that fetches the page again every 2 s and swaps its live part in place. Without the
// script everything is there and the page reloads itself every 10 s.
// `tokenQuery` ("?token=..." or empty) is kept on every link, so a page opened with a token keeps it.
QByteArray StatusPageHtml(const StatusSnapshot &snapshot, const QString &tokenQuery);

// The Content-Security-Policy the page needs: nothing from elsewhere, its own inline script by hash.
QByteArray StatusPageSecurityPolicy();

// "?token=<percent-encoded token>", or empty for an empty token.
QString TokenQuery(const QByteArray &token);
