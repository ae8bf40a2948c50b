#pragma once

#include <QString>

// The version as it stands in the caption, the About window, the debug report and every upload.
inline const QString TellwickVersion = QStringLiteral(TELLWICK_VERSION);
inline const QString TellwickVersionDate = QStringLiteral("19 Sep 2022");
