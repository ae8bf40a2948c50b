#pragma once

#include <QByteArray>

// A low-orbit satellite's element set of the sample day (2022-09-19), in three-line form: a station
// with it has a selected satellite and a catalogue number to forward its frames with.
inline const QByteArray FuncubeElementSet = "FUNCUBE-1 (AO-73)\r\n"
    "1 39444U 13066AE  22262.50000000  .00000874  00000+0  11249-3 0  9997\r\n"
    "2 39444  97.5479 249.4513 0057151 116.3164 244.3829 14.83145237475158\r\n";
