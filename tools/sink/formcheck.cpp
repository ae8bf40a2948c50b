/*
 * Checks a form-encoded upload the way a telemetry database answers it. DecodeForm splits the body
 * into decoded key/value pairs in body order, keeping duplicates and keys without a value.
 * UploadFormProblems first counts each of the eight expected keys, then runs a per-field check on
 * every pair. Its result maps each faulty key to an array of messages, and keys outside the
 * expected set pass unchecked.
 */
#include "formcheck.h"

#include <QDateTime>
#include <QJsonArray>
#include <QRegularExpression>
#include <QStringList>
#include <QUrl>

#include <algorithm>

namespace {

// The limit for source and version, counted in QString UTF-16 units, so a character outside the
// Basic Multilingual Plane counts as two.
constexpr int MaxTextLength = 45;

// Built once, on the first call. Its order is the order in which presence problems are inserted.
const QStringList &UploadKeys()
{
    static const QStringList keys{QStringLiteral("noradID"),   QStringLiteral("source"),
                                  QStringLiteral("timestamp"), QStringLiteral("frame"),
                                  QStringLiteral("locator"),   QStringLiteral("longitude"),
                                  QStringLiteral("latitude"),  QStringLiteral("version")};
    return keys;
}

// Plus signs become spaces before percent-decoding, so an encoded plus survives. For example,
// "a+b%2Bc" decodes to "a b+c".
QString FormDecoded(QByteArray text)
{
    return QUrl::fromPercentEncoding(text.replace('+', ' '));
}

// The pattern is compiled on every call. match() finds a match anywhere in the text, so the
// patterns anchor themselves with ^ and $.
bool Matches(const QString &pattern, const QString &text)
{
    return QRegularExpression(pattern).match(text).hasMatch();
}

// An empty value fails only when the field is required. Otherwise the only limit is the length.
QString TextProblem(const QString &value, bool required)
{
    if (required && value.isEmpty())
        return QStringLiteral("This field may not be blank.");
    if (value.size() > MaxTextLength)
        return QStringLiteral("Ensure this field has no more than %1 characters.").arg(MaxTextLength);
    return {};
}

// A signed decimal, or an unsigned number followed by one of the axis's hemisphere letters.
QString CoordinateProblem(const QString &value, const QString &letters, double limit)
{
    // For latitude this reads "...followed by N or S, from -90 to 90."
    const QString message = QStringLiteral("Enter a signed decimal or a number followed by %1 or %2, from -%3 to %3.")
                                .arg(letters[0])
                                .arg(letters[1])
                                .arg(limit);
    // Accepts "12", "12.", "12.5" and ".5", but not a lone "." or an exponent.
    static const QString number = QStringLiteral(R"((\d+(\.\d*)?|\.\d+))");
    double degrees = 0;
    // The signed form, e.g. "-33.9" gives -33.9.
    if (Matches(QStringLiteral("^[+-]?") + number + u'$', value)) {
        degrees = value.toDouble();
    } else if (Matches(u'^' + number + QStringLiteral(" ?[") + letters + QStringLiteral("]$"), value)) {
        degrees = value.chopped(1).trimmed().toDouble();
    } else {
        return message;
    }
    // Only the magnitude is compared, and the limit itself passes: 90 is accepted, 90.5 is not.
    return std::abs(degrees) <= limit ? QString() : message;
}

// Returns one message, or an empty string when the value passes or the key is not one checked
// here.
QString FieldProblem(const QString &key, const QString &value)
{
    // Digits only, so there is no sign and no length limit, and "007" passes.
    if (key == QLatin1String("noradID"))
        return Matches(QStringLiteral("^[0-9]+$"), value) ? QString() : QStringLiteral("A valid integer is required.");
    if (key == QLatin1String("source"))
        return TextProblem(value, true);
    if (key == QLatin1String("version"))
        return TextProblem(value, false);
    // Both tests must pass. The regex asks for a four-digit year, seconds, up to nine fraction
    // digits and a final Z, which rules out offsets. The parse rejects text that is no real
    // moment, such as month 13.
    if (key == QLatin1String("timestamp")
        && !(Matches(QStringLiteral(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(\.\d{1,9})?Z$)"), value)
             && QDateTime::fromString(value, Qt::ISODateWithMs).isValid()))
        return QStringLiteral("Datetime has wrong format. Use ISO 8601 in UTC, ending in Z.");
    // Needs an even count of hex digits and at least one byte, so an empty frame fails.
    if (key == QLatin1String("frame") && !Matches(QStringLiteral("^([0-9A-Fa-f]{2})+$"), value))
        return QStringLiteral("Enter the frame as hexadecimal digits, two per byte.");
    if (key == QLatin1String("latitude"))
        return CoordinateProblem(value, QStringLiteral("NS"), 90);
    if (key == QLatin1String("longitude"))
        return CoordinateProblem(value, QStringLiteral("EW"), 180);
    return {};
}

} // namespace

// Empty parts from "&&" or a trailing "&" are skipped. Only the first '=' splits, so "a=b=c" gives
// key "a" and value "b=c". Decoding comes after splitting, so an encoded & or = stays inside its
// key or value.
FormFields DecodeForm(const QByteArray &body)
{
    FormFields fields;
    for (const QByteArray &part : body.split('&')) {
        if (part.isEmpty())
            continue;
        const qsizetype eq = part.indexOf('=');
        if (eq < 0)
            fields.append({FormDecoded(part), QString()});
        else
            fields.append({FormDecoded(part.left(eq)), FormDecoded(part.mid(eq + 1))});
    }
    return fields;
}

QJsonObject UploadFormProblems(const FormFields &fields, const QStringList &satellites)
{
    QJsonObject problems;
    for (const QString &key : UploadKeys()) {
        // Counts every pair with this key, so a repeated "source" gets "This field was given 2
        // times."
        const auto count = std::count_if(fields.cbegin(), fields.cend(),
                                         [&key](const auto &field) { return field.first == key; });
        if (count == 0)
            problems.insert(key, QJsonArray{QStringLiteral("This field is required.")});
        else if (count > 1)
            problems.insert(key, QJsonArray{QStringLiteral("This field was given %1 times.").arg(count)});
    }
    // A value problem is recorded only for a key that has no entry yet. noradID is also looked up
    // in `satellites` when that list is not empty: with {"12345"}, a noradID of "999" gets the
    // unknown-number message.
    for (const auto &[key, value] : fields) {
        const QString problem = FieldProblem(key, value);
        if (!problem.isEmpty() && !problems.contains(key))
            problems.insert(key, QJsonArray{problem});
        else if (key == QLatin1String("noradID") && !satellites.isEmpty() && !satellites.contains(value))
            problems.insert(key, QJsonArray{QStringLiteral("No satellite with this catalogue number is known.")});
    }
    return problems;
}
