/*
 * Reads radio.ini. ReadRadioFile splits the bytes into lines, numbers each from 1 and turns every
 * non-blank one into a RadioLine that holds either a plan or the first problem found, never both.
 * FindRadioLine and CheckRadioFile each read the whole file again through ReadRadioFile: the first
 * returns the first line naming a satellite, and the second reports the lines that are unusable or
 * unlisted.
 */
#include "equipment/radiofile.h"

#include "common/text.h"
#include "hamlib/riglink.h"
#include "kiss/catalogue.h"

#include <algorithm>

namespace {

// Whole Hz: digits only, within what a radio is told.
std::optional<qint64> Hertz(const QString &text, qint64 lowest, qint64 highest)
{
    const QString digits = TrimBlanks(text);
    // At most 15 digits keeps the value far below the qint64 limit, so the conversion cannot
    // overflow. A sign, a decimal point or an inner blank is refused: "145800000" passes the digit
    // test, "145.8e6" does not.
    if (digits.isEmpty() || digits.size() > 15 || !std::all_of(digits.cbegin(), digits.cend(), [](QChar c) { return c.isDigit(); }))
        return std::nullopt;
    const qint64 value = digits.toLongLong();
    if (value < lowest || value > highest)
        return std::nullopt;
    return value;
}

QString ModeOf(const QString &text)
{
    return TrimBlanks(text).toUpper();
}

RadioLine ReadLine(int number, const QString &text)
{
    RadioLine line{number, text, {}, {}};
    // A field the line does not have reads as empty, so "NAME;145800000" alone is a downlink with
    // no mode, default passband and no uplink.
    const QStringList f = text.split(u';');  // fields after the sixth are left alone
    const auto field = [&f](int i) { return i < f.size() ? f.at(i) : QString(); };
    RadioPlan plan;
    plan.name = TrimBlanks(field(0));
    plan.mode = ModeOf(field(2));
    plan.uplinkMode = ModeOf(field(5));
    const std::optional<qint64> down = Hertz(field(1), RigLink::LowestHz, RigLink::HighestHz);
    // An empty passband becomes 0, the radio's default; a wrong one is nothing and is reported.
    const std::optional<qint64> passband = TrimBlanks(field(3)).isEmpty()
        ? std::optional<qint64>(0) : Hertz(field(3), 0, RigLink::WidestPassbandHz);
    const bool noUplink = TrimBlanks(field(4)).isEmpty();
    plan.uplinkHz = noUplink ? std::nullopt : Hertz(field(4), RigLink::LowestHz, RigLink::HighestHz);
    // The checks run in this order and only the first failure is kept. A mode is checked only when
    // one is given.
    if (plan.name.isEmpty())
        line.problem = QStringLiteral("no satellite name");
    else if (!down)
        line.problem = QStringLiteral("downlink \"%1\" is not a frequency in whole Hz").arg(TrimBlanks(field(1)));
    else if (!plan.mode.isEmpty() && !RigLink::IsModeName(plan.mode))
        line.problem = QStringLiteral("mode \"%1\" is not a mode name").arg(plan.mode);
    else if (!passband)
        line.problem = QStringLiteral("passband \"%1\" is not a width in whole Hz").arg(TrimBlanks(field(3)));
    else if (!noUplink && !plan.uplinkHz)
        line.problem = QStringLiteral("uplink \"%1\" is not a frequency in whole Hz").arg(TrimBlanks(field(4)));
    else if (!plan.uplinkMode.isEmpty() && !RigLink::IsModeName(plan.uplinkMode))
        line.problem = QStringLiteral("uplink mode \"%1\" is not a mode name").arg(plan.uplinkMode);
    if (!line.problem.isEmpty())
        return line;
    plan.downlinkHz = *down;
    plan.passbandHz = *passband;
    line.plan = plan;
    return line;
}

} // namespace

QList<RadioLine> ReadRadioFile(const QByteArray &content)
{
    QList<RadioLine> lines;
    int number = 0;
    for (const QByteArray &bytes : SplitLines(content)) {
        // Blank lines are counted but not kept, so a line's number is still its place in the file.
        ++number;
        const QString text = EightBitText(bytes);
        if (!TrimBlanks(text).isEmpty())
            lines.append(ReadLine(number, text));
    }
    return lines;
}

std::optional<RadioLine> FindRadioLine(const QByteArray &content, const QString &satName)
{
    for (const RadioLine &line : ReadRadioFile(content)) {
        // The raw first field is matched, not the plan's name, so an unusable line is found too
        // and its problem can be told.
        if (SameSatelliteName(TrimBlanks(line.text.section(u';', 0, 0)), satName))
            return line;
    }
    return std::nullopt;
}

QStringList CheckRadioFile(const QByteArray &content, const QStringList &listNames)
{
    QStringList report{QStringLiteral("analyzing radio.ini .....")};
    for (const RadioLine &line : ReadRadioFile(content)) {
        const QString prefix = QStringLiteral("?? -> radio.ini line %1: ").arg(line.number);
        // An unusable line is reported with its text; only usable lines are checked against the
        // element sets.
        if (!line.plan) {
            report << prefix + line.text + QStringLiteral("  (") + line.problem + u')';
            continue;
        }
        const bool listed = std::any_of(listNames.cbegin(), listNames.cend(), [&line](const QString &name) {
            return SameSatelliteName(line.plan->name, name);
        });
        if (!listed)
            report << prefix + line.plan->name + QStringLiteral("  (not in the element sets)");
    }
    return report;
}
