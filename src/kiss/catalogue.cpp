/*
 * Reads, checks and writes the sat_app.ini catalogue. Text is first cut into non-empty lines
 * whatever the line ending, each line into at most four ";" fields, and names are compared with
 * every blank removed. Lookup returns the first matching line, and its fields become the
 * soundmodem plan. Ordering keeps the listed names the catalogue mentions, in catalogue order. The
 * check builds a text report of lines whose program is missing and of names not listed, and
 * writing keeps the old file as a ".bak" before replacing it.
 */
#include "kiss/catalogue.h"

#include "common/files.h"
#include "common/text.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <algorithm>

namespace {

constexpr int FieldCount = 4;
// Program path used on every line MakeCatalogue writes.
const char *const DefaultSoundmodem = "D:\\Amateurfunk\\Soundmodem18\\hs_soundmodem.exe";

QStringList NonEmptyLines(const QByteArray &content)
{
    QString text = EightBitText(content);
    // CR LF is turned into LF before lone CR, so a CR LF pair gives one line break, not two;
    // SkipEmptyParts then drops blank lines.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    return text.split(u'\n', Qt::SkipEmptyParts);
}

QString WithoutBlanks(QString name)
{
    return name.remove(u' ');
}

// A line with fewer than four fields fails; otherwise the fourth field is split as a command line
// and only its first word, the program, is passed to `programExists`.
bool ProgramOfCommandExists(const QStringList &fields,
                            const std::function<bool(const QString &)> &programExists)
{
    if (fields.size() < FieldCount)
        return false;
    const QStringList words = QProcess::splitCommand(fields.at(3));
    return !words.isEmpty() && programExists(words.first());
}

bool IsListed(const QString &name, const QStringList &listNames)
{
    return std::any_of(listNames.cbegin(), listNames.cend(),
                       [&name](const QString &listed) { return SameSatelliteName(name, listed); });
}

} // namespace

QStringList SplitCatalogueLine(const QString &line)
{
    // Fields past the fourth are dropped; the list always has at least one element, possibly
    // empty.
    return line.split(u';').mid(0, FieldCount);
}

bool SameSatelliteName(const QString &a, const QString &b)
{
    const QString bare = WithoutBlanks(a);
    // Only the first name is checked for emptiness; when it has characters, an empty or all-blank
    // second name can never equal it.
    return !bare.isEmpty() && bare == WithoutBlanks(b);
}

std::optional<QStringList> FindCatalogueLine(const QByteArray &content, const QString &satName)
{
    for (const QString &line : NonEmptyLines(content)) {
        const QStringList fields = SplitCatalogueLine(line);
        // The first matching line wins, so a later duplicate name is never returned.
        if (SameSatelliteName(fields.first(), satName))
            return fields;
    }
    return std::nullopt;
}

SoundmodemPlan SoundmodemPlanOf(const QStringList &fields, const QString &workingDir)
{
    SoundmodemPlan plan;
    plan.workingDir = workingDir;
    // Fields are taken only as far as the line has them: with three fields there is a host and
    // port but no command; with fewer, the plan holds only the working directory.
    if (fields.size() >= FieldCount)
        plan.command = fields[3];
    if (fields.size() >= 3) {
        plan.host = fields[1];
        // The port field is trimmed and its leading number rounded to a whole port.
        plan.port = RoundHalfEven(LeadingNumber(fields[2].trimmed()));
    }
    return plan;
}

QStringList CatalogueOrder(const QByteArray &content, const QStringList &listed)
{
    QStringList ordered;
    for (const QString &line : NonEmptyLines(content)) {
        const QString name = SplitCatalogueLine(line).first();
        const auto found = std::find_if(listed.cbegin(), listed.cend(),
                                        [&name](const QString &l) { return SameSatelliteName(name, l); });
        // Matching is by SameSatelliteName: listed "SO 50" is taken for a catalogue line "SO50". A
        // second line naming the same satellite adds nothing.
        if (found != listed.cend() && !ordered.contains(*found))
            ordered.append(*found);
    }
    return ordered;
}

QByteArray MakeCatalogue(const QStringList &names)
{
    QByteArray out;
    for (const QString &name : names)
        out += EightBitBytes(name) + ";localhost;8100;" + DefaultSoundmodem + "\r\n";
    return out;
}

CatalogueWrite WriteCatalogue(const QString &path, const QStringList &names)
{
    CatalogueWrite result;
    if (QFileInfo::exists(path)) {
        const QString backup = path + QStringLiteral(".bak");
        // The old backup is removed first because QFile::copy does not overwrite an existing file;
        // failure of either step returns before the catalogue is touched.
        if ((QFileInfo::exists(backup) && !QFile::remove(backup)) || !QFile::copy(path, backup)) {
            result.error = QStringLiteral("the old file could not be kept as ") + backup;
            return result;
        }
        result.keptAs = backup;
    }
    // An empty error from WriteWholeFile means the write succeeded, and keptAs stays set either
    // way.
    result.error = WriteWholeFile(path, MakeCatalogue(names));
    return result;
}

namespace {

// The check's last report line: what it read, what it found and how many problems it reported.
QString CheckVerdict(qsizetype lines, qsizetype found, qsizetype problems)
{
    // Picks the singular word for exactly one, else the plural, as in "1 line" or "3 lines".
    const auto count = [](qsizetype n, const char *one, const char *many) {
        return QStringLiteral("%1 %2").arg(n).arg(QLatin1String(n == 1 ? one : many));
    };
    return QStringLiteral("sat_app.ini checked: %1 read, %2 found in the element sets, %3")
        .arg(count(lines, "line", "lines"), count(found, "satellite", "satellites"),
             problems == 0 ? QStringLiteral("no problems") : count(problems, "problem", "problems"));
}

} // namespace

QStringList CheckCatalogue(const std::optional<QByteArray> &content, const QStringList &listNames,
                           const std::function<bool(const QString &)> &programExists)
{
    const QString analyzingCatalogue = QStringLiteral("analyzing sat_app.ini .....");
    if (!content)
        return {analyzingCatalogue, QStringLiteral("?? -> sat_app.ini not found"), CheckVerdict(0, 0, 1)};

    const QStringList lines = NonEmptyLines(*content);
    QStringList out{analyzingCatalogue};
    qsizetype problems = 0;
    for (const QString &line : lines) {
        // First pass: each line, whatever its shape, whose program is missing is reported whole
        // and counts as a problem.
        if (!ProgramOfCommandExists(SplitCatalogueLine(line), programExists)) {
            out.append(QStringLiteral("?? -> ") + line);
            ++problems;
        }
    }
    out.append(QStringLiteral("analyzing TLE file ....."));
    // The catalogue heading appears again before the name pass.
    out.append(analyzingCatalogue);
    qsizetype found = 0;
    for (const QString &line : lines) {
        const QString name = SplitCatalogueLine(line).first();
        // Second pass: each line's name must match a listed satellite; a line failing both passes
        // counts twice.
        if (IsListed(name, listNames)) {
            ++found;
            continue;
        }
        out.append(QStringLiteral("?? -> ") + name + QStringLiteral("  (TLE or soundmodem missing)"));
        ++problems;
    }
    // The verdict counts every non-empty line read, including duplicates.
    out.append(CheckVerdict(lines.size(), found, problems));
    return out;
}
