#pragma once

#include "track/lookangles.h"
#include "track/utcseconds.h"

#include <QString>
#include <QStringList>

#include <vector>

class QCommandLineParser;

// What tellwick-track was asked to do.
struct TrackOptions {
    QString tlePath;
    QString satName;
    StationSite site;                // height in km, as the tracking code takes it; the --model
    std::vector<UtcSeconds> at;      // the --at times; empty when a range is given
    UtcSeconds from = 0;             // the range, both ends included
    UtcSeconds to = 0;
    UtcSeconds step = 0;             // 0 with --passes when no --step was given
    bool passes = false;
    QString verifyPath;              // --verify: only this, nothing else
};

struct ParsedOptions {
    TrackOptions options;
    QString error;     // one line; empty when the arguments are good
};

// The tool's description and options.
void AddTrackOptions(QCommandLineParser &parser);

// What a parser holding the tool's options, having parsed the command line, was asked to do.
ParsedOptions ReadTrackOptions(const QCommandLineParser &parser);
