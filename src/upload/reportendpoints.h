#pragma once

#include <QMap>
#include <QString>

#include <optional>

// The extra report endpoint that receives a copy of each request for some NORAD numbers.
struct ReportEndpoint {
    QString url;
    QString headerBlock;
    QString waitText;
};

// NORAD number -> URL, from the conf.ini lines REPORT_URL_<NORAD> = URL.
using ReportUrlOverrides = QMap<QString, QString>;

// The endpoint for this NORAD number, if any. An override replaces the URL of a listed number (an
// empty one switches it off) or adds an endpoint for a further number (header block B, wait text
// "waiting <NORAD>").
std::optional<ReportEndpoint> ReportEndpointFor(const QString &noradId,
                                                const ReportUrlOverrides &overrides = {});

// True when the number has a team endpoint whose host we do not know and no override gives one.
bool ReportUrlMissing(const QString &noradId, const ReportUrlOverrides &overrides = {});

// The event-log text that names the conf.ini key to set, for a number where ReportUrlMissing holds.
QString ReportUrlMissingLogText(const QString &noradId);
