/*
 * Assembles the debug report an operator can pass on: the event log, the frame list, conf.ini
 * without its status token, the element sets, the catalogue, the upload endpoints' status,
 * radio.ini and the antenna and radio lines, each section closed by a dashed separator.
 * Station::writeDebugReport gathers those sources, notes files that exist but cannot be read, and
 * writes the report into the program directory under a name made from the call sign and the UTC
 * time. The outcome is logged on failure and shown in the file status line.
 */
#include "station/debugreport.h"

#include "common/files.h"
#include "common/text.h"

#include "timeutil/datepattern.h"
#include "kiss/kisslog.h"
#include "station/programstate.h"
#include "station/station.h"
#include "station/stationconfig.h"
#include "equipment/stationequipment.h"
#include "upload/uploadpipeline.h"
#include "timeutil/timestamps.h"
#include "station/version.h"

#include <QDir>

namespace {

const QByteArray LineEnd = "\r\n";
// 52 dashes and CR LF.
const QByteArray Separator = QByteArray(52, '-') + LineEnd;

// conf.ini as it stands, but for the status page's token: a report is made to be passed on.
QByteArray WithoutToken(const QByteArray &conf)
{
    QByteArray out;
    qsizetype at = 0;
    // conf is split by hand so that each line's own ending, CR LF, LF or a lone CR, is copied back
    // unchanged.
    while (at < conf.size()) {
        qsizetype end = at;
        while (end < conf.size() && conf[end] != '\r' && conf[end] != '\n')
            ++end;
        const QByteArray line = conf.mid(at, end - at);
        const std::optional<SettingLine> setting = SplitSettingLine(line);
        // Only a line that parses as a setting whose key is STATUS_TOKEN is replaced; every other
        // line is copied as it is.
        out += setting && setting->key == QLatin1String("STATUS_TOKEN") ? QByteArray("STATUS_TOKEN = (not copied)") : line;
        at = end;
        // Copies one line ending and stops after its LF, so a blank line that follows is handled
        // as a line of its own. For "A\r\n\r\nB" it copies "A", then "\r\n", stops at the second
        // CR because the character before it is LF, and then copies the empty line with its own CR
        // LF.
        while (at < conf.size() && (conf[at] == '\r' || conf[at] == '\n') && !(at > end && conf[at - 1] == '\n'))
            out += conf[at++];
    }
    return out;
}

} // namespace

QByteArray BuildDebugReport(const DebugReportSources &sources)
{
    QByteArray report = "Debugfile Tellwick plus / Orvendale (Quillon)" + LineEnd;
    report += "Version: " + TellwickVersion.toUtf8() + LineEnd;
    if (!sources.orbitModel.isEmpty())
        report += "Orbit model: " + sources.orbitModel.toUtf8() + LineEnd;
    // Each log sits between two separators, so the one after the event log and the one before the
    // frame list come out back to back.
    report += Separator + EightBitBytes(sources.eventLog) + LineEnd + Separator;
    report += Separator + EightBitBytes(sources.frameList) + LineEnd + Separator;
    // conf.ini, the element sets and the catalogue follow in that order, each with a blank line
    // after its separator; an empty or missing file still gets its separator.
    for (const QByteArray &file : {WithoutToken(sources.conf), sources.elementSets, sources.catalogue})
        report += file + LineEnd + Separator + LineEnd;
    for (const QString &line : sources.uploadEndpoints)
        report += line.toUtf8() + LineEnd;
    // The endpoint and equipment sections get a separator only when they have lines, and radio.ini
    // appears only when it has bytes.
    if (!sources.uploadEndpoints.isEmpty())
        report += Separator;
    if (!sources.radioFile.isEmpty())
        report += sources.radioFile + LineEnd + Separator;
    for (const QString &line : sources.antennaAndRadio)
        report += line.toUtf8() + LineEnd;
    if (!sources.antennaAndRadio.isEmpty())
        report += Separator;
    report += LineEnd + "thanks 73, Brannock " + LineEnd + "Quillon" + LineEnd;
    return report;
}

QString DebugReportName(const QString &myCall, const QDateTime &utc)
{
    // The name is "debug_", the call sign through SafeFileName, "_", the UTC time in the pattern
    // ddmmyyyy_hhmm, and ".txt".
    return QStringLiteral("debug_") + SafeFileName(myCall) + u'_'
        + FormatDatePattern(QStringLiteral("ddmmyyyy_hhmm"), utc, QLocale::c()) + QStringLiteral(".txt");
}

namespace {

// A file that does not exist gives an empty section; one that cannot be read is noted as well.
QByteArray ReadSection(const QString &path, QStringList &problems)
{
    // An empty path gives an empty section and notes no problem.
    if (path.isEmpty())
        return {};
    const FileRead file = ReadWholeFile(path);
    if (!file.ok() && !file.missing)
        problems.append(file.error);
    return file.bytes;
}

} // namespace

// The report is also announced in the file status line, as the operator expects it there.
DebugReportResult Station::writeDebugReport()
{
    const ProgramState &s = *state_;
    QStringList problems;
    DebugReportSources sources{eventLogText(), frameListText(), ReadSection(s.config.ConfPath, problems),
                               ReadSection(s.config.TleFilePath, problems),
                               ReadSection(s.config.SatAppPath, problems), uploads_->endpointStatus(),
                               ReadSection(equipment_->radioFilePath(), problems), equipment_->lines()};
    // The orbit model is named only when it is not Plan13, so with Plan13 the report has no such
    // line.
    if (s.config.OrbitModel != TrackModel::Plan13)
        sources.orbitModel = QString::fromLatin1(TrackModelName(s.config.OrbitModel));
    DebugReportResult result;
    result.path = QDir(programDir_).filePath(DebugReportName(s.config.MyCall, UtcNow(clock_)));
    result.error = WriteWholeFile(result.path, BuildDebugReport(sources));
    QString told = result.error.isEmpty() ? result.path + QStringLiteral(" has been written.")
                                          : QStringLiteral("debug report not written: ") + result.error;
    // A failed write goes to the event log; a written report with unreadable files lists them in
    // the status line only.
    if (!result.error.isEmpty())
        addTimestampedEventLog(told);
    else if (!problems.isEmpty())
        told += QStringLiteral(" Not copied: ") + problems.join(QStringLiteral("; "));
    display_.Label3 = told;
    emit changed();
    return result;
}
