// tellwick-track: positions or passes of one satellite from one station, computed by the same code
// that the program runs once a second, one JSON object per line.
#include "common/commandline.h"
#include "common/text.h"
#include "omm/elementtext.h"
#include "track/elementreader.h"
#include "track/elementselect.h"
#include "jsonline.h"
#include "track/passsearch.h"
#include "track/trackingcycle.h"
#include "trackoptions.h"
#include "verification.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <algorithm>
#include <optional>

namespace {

// One line, whatever line breaks the arguments carried into the message.
int Fail(QString message)
{
    // Replacing line breaks keeps each error on one line of standard error.
    message.replace(u'\n', u' ').replace(u'\r', u' ');
    QTextStream(stderr) << "tellwick-track: " << message << Qt::endl;
    // Exit status 2 is used for every failure reported by this tool.
    return 2;
}

// The satellite's elements as the program would select them from its list, or an error. Each set
// the reader skipped is named on standard error.
std::optional<OrbitalElements> LoadSatellite(const TrackOptions &o, QString &error)
{
    // The file info is kept to tell a missing path from a directory when the open fails.
    const QFileInfo info(o.tlePath);
    QFile file(o.tlePath);
    if (!info.isFile() || !file.open(QIODevice::ReadOnly)) {
        // Missing file is checked first, then not a regular file, and only after that the open
        // error itself.
        const QString why = !info.exists() ? QStringLiteral("no such file")
                            : !info.isFile() ? QStringLiteral("not a file")
                                             : file.errorString();
        error = QStringLiteral("cannot read %1: %2").arg(o.tlePath, why);
        return std::nullopt;
    }
    ElementTable table;
    // The whole file is checked and read into the table; sets that cannot be used come back in
    // Skipped rather than stopping the read.
    const ElementReadResult read = ReadElementSets(CheckElementText(file.readAll()), table);
    const std::string name = EightBitString(o.satName);
    QTextStream err(stderr);
    for (const SkippedElementSet &skipped : read.Skipped) {
        err << o.tlePath << ": " << EightBitText(SkippedSetText(skipped)) << Qt::endl;
        // Only the first skipped set with the requested name supplies the error, and it stands
        // unless a usable set of that name is selected later.
        if (skipped.Name == name && error.isEmpty())
            error = QStringLiteral("\"%1\" in %2 cannot be used: %3").arg(o.satName, o.tlePath, EightBitText(skipped.Reason));
    }
    // A selection is tried only when the exact name was among the sets read.
    const auto selection = std::find(read.Names.begin(), read.Names.end(), name) != read.Names.end()
                               ? SelectElementSet(table, name)
                               : std::nullopt;
    if (selection) {
        // Clears an error left by a skipped set of the same name, since another set with that name
        // was usable.
        error.clear();
        return selection->CurrentElements;
    }
    if (error.isEmpty())
        error = QStringLiteral("no satellite named \"%1\" in %2").arg(o.satName, o.tlePath);
    // The reader stopped before the end of the file, so the set may lie past what was read; the
    // note gives how many sets were read.
    if (read.FirstIgnoredLine > 0 || read.FirstIgnoredRecord > 0)
        error += QStringLiteral(" (only its first %1 element sets are read)").arg(read.SetsRead);
    return std::nullopt;
}

// Mixes the cycle's own results with the look angles and illumination that TrackingCycle stores in
// the carried state.
QString PositionLine(UtcSeconds time, const CycleResult &r, const TrackState &s)
{
    return JsonLine()
        .Time("Time", time)
        .Whole("DayNumber", r.DayNumber)
        .Number("DayFraction", r.DayFraction)
        .Number("EpochDay", r.EpochDay)
        .Flag("Computed", r.Computed)
        .Number("ElapsedDays", r.ElapsedDays)
        .Number("SiderealAngle", r.SiderealAngle)
        .Number("SatAzimuth", s.SatAzimuth)
        .Number("SatElevation", s.SatElevation)
        .Number("SubSatLat", s.SubSatLat)
        .Number("SubSatLon", s.SubSatLon)
        .Number("SatDistance", r.SatDistance)
        .Number("SatRange", r.SatRange)
        .Flag("Eclipsed", s.Eclipsed)
        .Number("Illumination", s.Illumination)
        .Text();
}

QString PassLine(const Pass &p)
{
    return JsonLine()
        .Time("AOS", p.Aos)
        .Time("LOS", p.Los)
        .Time("MaxElevationTime", p.MaxElevationTime)
        .Number("MaxElevation", p.MaxElevation)
        .Number("AosAzimuth", p.AosAzimuth)
        .Number("LosAzimuth", p.LosAzimuth)
        .Flag("partial", p.Partial())
        .Text();
}

// The track carries over from one time to the next, as in the program.
void PrintPositions(const TrackOptions &o, const OrbitalElements &elements, QTextStream &out)
{
    TrackState state;
    // Each call advances the shared state, so the order of the times matters.
    auto print = [&](UtcSeconds t) {
        const CycleResult r = TrackingCycle(elements, o.site, CycleTimeAt(t), state);
        out << PositionLine(t, r, state) << '\n';
    };
    if (!o.at.empty()) {
        // The --at times are printed in the order they were given, without sorting.
        for (UtcSeconds t : o.at)
            print(t);
        return;
    }
    for (UtcSeconds t = o.from;; t += o.step) {
        print(t);
        // Compares the remaining gap rather than t + step, so t never runs past the end. From 0 to
        // 10 by 4 prints 0, 4 and 8; when from equals to, one line is printed.
        if (o.to - t < o.step)
            break;
    }
}

void PrintPasses(const TrackOptions &o, const OrbitalElements &elements, QTextStream &out)
{
    // Passes come one per line, as FindPasses returns them for the range; an empty range prints
    // nothing and still exits with 0.
    for (const Pass &p : FindPasses(elements, o.site, o.from, o.to))
        out << PassLine(p) << '\n';
}

// Every run of the verification file, in the published layout.
int PrintVerification(const QString &path, QTextStream &out)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Fail(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
    const std::vector<VerificationRun> runs = ReadVerificationRuns(file.readAll().toStdString());
    // An empty run list is an error, so an unrelated file is not taken as a silent success.
    if (runs.empty())
        return Fail(QStringLiteral("%1 holds no element sets").arg(path));
    for (const VerificationRun &run : runs)
        out << QString::fromStdString(VerificationOutput(run));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    AddTrackOptions(parser);
    // When AnswerCommandLine returns a status, the program exits with it before any option is
    // read.
    if (const auto answered = AnswerCommandLine(parser, app.arguments()))
        return *answered;
    const ParsedOptions parsed = ReadTrackOptions(parser);
    if (!parsed.error.isEmpty())
        return Fail(parsed.error);
    QTextStream out(stdout);
    // The verification mode is handled before any element file is loaded, because it takes no
    // other option.
    if (!parsed.options.verifyPath.isEmpty())
        return PrintVerification(parsed.options.verifyPath, out);
    QString error;
    const std::optional<OrbitalElements> elements = LoadSatellite(parsed.options, error);
    if (!elements)
        return Fail(error);
    if (parsed.options.passes)
        PrintPasses(parsed.options, *elements, out);
    else
        PrintPositions(parsed.options, *elements, out);
    return 0;
}
