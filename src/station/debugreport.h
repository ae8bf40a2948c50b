#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

// The sections of a debug report, each copied as it stands.
struct DebugReportSources {
    QString eventLog;   // newest entry first, as the pane reads
    QString frameList;
    QByteArray conf;
    QByteArray elementSets;
    QByteArray catalogue;
    QStringList uploadEndpoints; // one status line per upload endpoint
    QByteArray radioFile{};        // radio.ini, when there is one
    QStringList antennaAndRadio{}; // the rotator's and the radio's lines, when switched on
    QString orbitModel{};          // the orbit model when it is not the default one
};

// The report: version (and the orbit model when one is named), event log, frame list, conf.ini (without the value of STATUS_TOKEN),
// element sets, catalogue and the upload endpoints' status between separator lines, then radio.ini
// and the antenna's and radio's lines when there are any, every line ending in CR LF.
QByteArray BuildDebugReport(const DebugReportSources &sources);

// "debug_<call sign>_<ddmmyyyy_hhmm>.txt", the call sign made fit for a file name.
QString DebugReportName(const QString &myCall, const QDateTime &utc);
