#include "formcheck.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QStringList>
#include <QUrl>

#include <algorithm>

namespace {

const QStringList &UploadKeys()
{
    static const QStringList keys{QStringLiteral("noradID"),   QStringLiteral("source"),
                                  QStringLiteral("timestamp"), QStringLiteral("frame"),
                                  QStringLiteral("locator"),   QStringLiteral("longitude"),
                                  QStringLiteral("latitude"),  QStringLiteral("version")};
    return keys;
}

QString FormDecoded(QByteArray text)
{
    return QUrl::fromPercentEncoding(text.replace('+', ' '));
}

bool Matches(const char *pattern, const QString &text)
{
    return QRegularExpression(QString::fromLatin1(pattern)).match(text).hasMatch();
}

QString FieldProblem(const QString &key, const QString &value)
{
    if (key == QLatin1String("noradID") && !Matches(R"(^([0-9]{5}|[A-Z][0-9]{4})$)", value))
        return QStringLiteral("noradID must be five digits or a letter and four digits");
    if (key == QLatin1String("timestamp")
        && !(Matches(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(\.\d{1,9})?Z$)", value)
             && QDateTime::fromString(value, Qt::ISODateWithMs).isValid()))
        return QStringLiteral("timestamp must be ISO 8601 UTC ending in Z");
    if (key == QLatin1String("frame") && !Matches(R"(^([0-9A-Fa-f]{2})+$)", value))
        return QStringLiteral("frame must be non-empty hex of even length");
    return {};
}

} // namespace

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

QString UploadFormProblem(const FormFields &fields)
{
    for (const QString &key : UploadKeys()) {
        const auto count = std::count_if(fields.cbegin(), fields.cend(),
                                         [&key](const auto &field) { return field.first == key; });
        if (count == 0)
            return QStringLiteral("missing field ") + key;
        if (count > 1)
            return QStringLiteral("field %1 given %2 times").arg(key).arg(count);
    }
    for (const auto &[key, value] : fields) {
        if (const QString problem = FieldProblem(key, value); !problem.isEmpty())
            return problem;
    }
    return {};
}
