/*
 * Strict reader for metrics in the Prometheus text format, used by the tests to check a metrics
 * document. It needs valid UTF-8 and a final line feed. Each line must be a HELP or TYPE comment,
 * handled by ReadComment, or a sample: a name, optional labels read by ReadLabels, a value read by
 * ReadValue and an optional integer timestamp. The first malformed line stops reading with "line
 * N: reason" in error, keeping the families read so far. MetricsDocument::value then looks up the
 * single sample a name and a set of labels select.
 */
#include "metricsreader.h"

#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>

#include <cmath>

namespace {

// Metric names may contain ':'; label names below may not.
const QRegularExpression MetricName(QStringLiteral("^[a-zA-Z_:][a-zA-Z0-9_:]*$"));
const QRegularExpression LabelName(QStringLiteral("^[a-zA-Z_][a-zA-Z0-9_]*$"));
// A TYPE line must name exactly one of these words.
const QSet<QString> Types = {QStringLiteral("counter"), QStringLiteral("gauge"), QStringLiteral("histogram"),
                             QStringLiteral("summary"), QStringLiteral("untyped")};

// Thrown with the reason a line is malformed.
struct Malformed {
    QString what;
};

// Only the exact spellings NaN, +Inf and -Inf are special. Other text must be a plain decimal such
// as "1e3", ".5" or "+2.", so "inf" or "0x10" throw.
double ReadValue(const QString &text)
{
    if (text == QLatin1String("NaN"))
        return std::nan("");
    if (text == QLatin1String("+Inf"))
        return INFINITY;
    if (text == QLatin1String("-Inf"))
        return -INFINITY;
    static const QRegularExpression number(QStringLiteral("^[-+]?([0-9]+(\\.[0-9]*)?|\\.[0-9]+)([eE][-+]?[0-9]+)?$"));
    if (!number.match(text).hasMatch())
        throw Malformed{QStringLiteral("bad value \"%1\"").arg(text)};
    return text.toDouble();
}

// Reads `{name="value",...}` from `at`; leaves `at` after the closing brace.
QMap<QString, QString> ReadLabels(const QString &line, qsizetype &at)
{
    QMap<QString, QString> labels;
    // On entry `at` is on the '{'.
    ++at; // '{'
    // An empty "{}" leaves the loop at once and gives no labels.
    while (at < line.size() && line[at] != u'}') {
        // The name is everything from `at` up to the next '=', and is then checked against
        // LabelName.
        const qsizetype eq = line.indexOf(u'=', at);
        if (eq < 0)
            throw Malformed{QStringLiteral("label without =")};
        const QString name = line.mid(at, eq - at);
        // Names beginning with "__" are refused as well.
        if (!LabelName.match(name).hasMatch() || name.startsWith(QLatin1String("__")))
            throw Malformed{QStringLiteral("bad label name \"%1\"").arg(name)};
        if (labels.contains(name))
            throw Malformed{QStringLiteral("label %1 twice").arg(name)};
        at = eq + 1;
        if (at >= line.size() || line[at] != u'"')
            throw Malformed{QStringLiteral("label value not quoted")};
        QString value;
        // Only \\, \" and \n are accepted as escapes; a backslash at the end of the line throws.
        for (++at;; ++at) {
            if (at >= line.size())
                throw Malformed{QStringLiteral("label value not closed")};
            const QChar c = line[at];
            if (c == u'"')
                break;
            if (c == u'\\') {
                const QChar next = at + 1 < line.size() ? line[at + 1] : QChar();
                if (next == u'\\' || next == u'"')
                    value += next;
                else if (next == u'n')
                    value += u'\n';
                else
                    throw Malformed{QStringLiteral("bad escape in label value")};
                // Skips the escaped character, so an escaped quote does not end the value.
                ++at;
            } else {
                value += c;
            }
        }
        labels.insert(name, value);
        ++at; // closing quote
        // A comma right before '}', as in {a="1",}, is accepted: the loop then sees '}' and ends.
        if (at < line.size() && line[at] == u',')
            ++at;
        else if (at >= line.size() || line[at] != u'}')
            throw Malformed{QStringLiteral("labels not separated by commas")};
    }
    // Reached when the line ends before any closing brace.
    if (at >= line.size())
        throw Malformed{QStringLiteral("labels not closed")};
    ++at;
    return labels;
}

void ReadComment(const QString &line, QMap<QString, MetricFamily> &families, QSet<QString> &helped, QSet<QString> &typed)
{
    // Splitting on single blanks makes "# HELP name ..." give "#", "HELP", "name". Any other
    // comment, "#HELP" or a comment of fewer than three fields throws.
    const QStringList parts = line.split(u' ');
    if (parts.size() < 3 || (parts[1] != QLatin1String("HELP") && parts[1] != QLatin1String("TYPE")))
        throw Malformed{QStringLiteral("a comment other than HELP or TYPE")};
    const QString name = parts[2];
    if (!MetricName.match(name).hasMatch())
        throw Malformed{QStringLiteral("bad metric name \"%1\"").arg(name)};
    // HELP and TYPE must come before the first sample of their family.
    if (families.contains(name) && !families[name].samples.isEmpty())
        throw Malformed{QStringLiteral("%1 after samples of %2").arg(parts[1], name)};
    // Field 3 onward with its blanks kept: for "# HELP up Is it up" this is "Is it up".
    const QString rest = line.section(u' ', 3);
    if (parts[1] == QLatin1String("HELP")) {
        // HELP text must not be empty.
        if (helped.contains(name) || rest.isEmpty())
            throw Malformed{QStringLiteral("HELP of %1 twice or empty").arg(name)};
        helped.insert(name);
        families[name].help = rest;
    } else {
        // The type word must match exactly, so a trailing blank makes it unknown.
        if (typed.contains(name) || !Types.contains(rest))
            throw Malformed{QStringLiteral("TYPE of %1 twice or unknown").arg(name)};
        typed.insert(name);
        families[name].type = rest;
    }
}

} // namespace

std::optional<double> MetricsDocument::value(const QString &name, const QMap<QString, QString> &labels) const
{
    std::optional<double> found;
    // An unknown name gives an empty family and so no value.
    for (const MetricSample &sample : families.value(name).samples) {
        bool matches = true;
        for (auto it = labels.cbegin(); it != labels.cend(); ++it)
            matches = matches && sample.labels.value(it.key()) == it.value();
        // Two matching samples make the answer ambiguous, so nothing is returned.
        if (matches && found)
            return std::nullopt; // not one sample
        if (matches)
            found = sample.value;
    }
    return found;
}

MetricsDocument ReadMetrics(const QByteArray &text)
{
    MetricsDocument document;
    // Stateless decoding with hasError() checked right after catches any invalid sequence in the
    // whole text.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = utf8(text);
    if (utf8.hasError()) {
        document.error = QStringLiteral("not UTF-8");
        return document;
    }
    if (!decoded.endsWith(u'\n')) {
        document.error = QStringLiteral("no final line feed");
        return document;
    }
    // Sets of names with HELP and TYPE lines, of series seen, and of families whose run of samples
    // has ended.
    QSet<QString> helped, typed, series, closed;
    QString current;
    // Only the final line feed is dropped, so text ending in "\n\n" still yields an empty last
    // line and a "blank line" error.
    const QStringList lines = decoded.chopped(1).split(u'\n');
    for (qsizetype n = 0; n < lines.size(); ++n) {
        const QString &line = lines[n];
        try {
            if (line.isEmpty())
                throw Malformed{QStringLiteral("blank line")};
            if (line.startsWith(u'#')) {
                ReadComment(line, document.families, helped, typed);
                continue;
            }
            qsizetype at = 0;
            // The name runs up to the first '{' or blank.
            while (at < line.size() && line[at] != u'{' && line[at] != u' ')
                ++at;
            const QString name = line.left(at);
            // Each sample name needs its own HELP and TYPE lines before it.
            if (!helped.contains(name) || !typed.contains(name))
                throw Malformed{QStringLiteral("sample of %1 without HELP and TYPE").arg(name)};
            // Samples of a family must be contiguous: for a, b, a the third line throws, because a
            // was closed when b began.
            if (name != current && closed.contains(name))
                throw Malformed{QStringLiteral("samples of %1 apart").arg(name)};
            if (!current.isEmpty() && name != current)
                closed.insert(current);
            current = name;
            MetricSample sample;
            if (at < line.size() && line[at] == u'{')
                sample.labels = ReadLabels(line, at);
            if (at >= line.size() || line[at] != u' ')
                throw Malformed{QStringLiteral("no blank before the value")};
            // Single blanks separate the value from an optional integer timestamp. "x 1 17"
            // passes, while a double blank makes an empty field and a third part, and throws.
            const QStringList rest = line.mid(at + 1).split(u' ');
            if (rest.size() > 2 || (rest.size() == 2 && !QRegularExpression(QStringLiteral("^-?[0-9]+$")).match(rest[1]).hasMatch()))
                throw Malformed{QStringLiteral("bad value or timestamp")};
            // The value is read only once the line's layout is known to be right.
            sample.value = ReadValue(rest[0]);
            MetricFamily &family = document.families[name];
            // Written as !(value >= 0) so that a NaN counter is refused as well as a negative one.
            if (family.type == QLatin1String("counter") && (!name.endsWith(QLatin1String("_total")) || !(sample.value >= 0)))
                throw Malformed{QStringLiteral("counter %1 not *_total or negative").arg(name)};
            // The series key joins name and labels with control characters. QMap keeps labels
            // sorted, so {a="1",b="2"} and {b="2",a="1"} give the same key and count as a repeat.
            QString key = name;
            for (auto it = sample.labels.cbegin(); it != sample.labels.cend(); ++it)
                key += u'\x1f' + it.key() + u'\x1e' + it.value();
            if (series.contains(key))
                throw Malformed{QStringLiteral("series of %1 twice").arg(name)};
            series.insert(key);
            family.samples.append(sample);
        } catch (const Malformed &m) {
            // Line numbers in the error start at 1.
            document.error = QStringLiteral("line %1: %2").arg(n + 1).arg(m.what);
            return document;
        }
    }
    // Catches families that have HELP but no TYPE or the reverse and never had a sample. When
    // there are several, the last in name order is the one reported.
    for (const QString &name : document.families.keys())
        if (!helped.contains(name) || !typed.contains(name))
            document.error = QStringLiteral("%1 lacks HELP or TYPE").arg(name);
    return document;
}
