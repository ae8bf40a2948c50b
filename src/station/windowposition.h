#pragma once

#include <QByteArray>

// conf.ini with its LEFT and TOP lines set to the window's edges in twips (an edge of 0 or less is
// written as 1). Lines are copied in order, each ending in CR LF; when neither key is present both
// lines are appended, LEFT first; when only one is present the other is not added.
QByteArray RewriteWindowPosition(const QByteArray &conf, int leftTwips, int topTwips);
