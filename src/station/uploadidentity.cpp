/*
 * Derives the call sign and position that every upload carries from the settings in use, and lists
 * why a server would refuse them. It also repairs queued request bodies whose identity fields
 * would be refused. UploadIdentityOf and MendedBody work together: a body queued with a bad
 * position carries the raw text, and MendedBody later swaps in the identity derived once conf.ini
 * is good.
 */
#include "station/uploadidentity.h"

#include "station/position.h"
#include "station/programstate.h"
#include "station/stationconfig.h"
#include "upload/requestbody.h"

namespace {

QString UploadText(const QString &text, double degrees, const QString &problem)
{
    // A position with no problem is turned into its upload form; one with a problem goes as its
    // raw text.
    return problem.isEmpty() ? PositionUploadText(text, degrees) : text;
}

bool IsGoodCallSign(const QString &call)
{
    // A good call sign has 1 to 45 characters.
    return !call.isEmpty() && call.size() <= MaxCallSignLength;
}

bool IsGoodPosition(const QString &text, PositionAxis axis)
{
    // The text must be a plain signed decimal, and it must also read as a position on that axis.
    return IsPlainSignedDecimal(text) && ReadPosition(text, axis).degrees.has_value();
}

QString PositionProblem(const char *key, const QString &text, const QString &problem)
{
    if (problem.isEmpty())
        return {};
    // An empty text gives the short form "KEY is problem"; otherwise the text is quoted in the
    // message.
    return text.isEmpty() ? QStringLiteral("%1 is %2").arg(QLatin1String(key), problem)
                          : QStringLiteral("%1 \"%2\" cannot be used: %3").arg(QLatin1String(key), text, problem);
}

} // namespace

UploadIdentity UploadIdentityOf(const SettingsInUse &c)
{
    return {c.MyCall, UploadText(c.QthLongText, c.QthLong, c.QthLongProblem),
            UploadText(c.QthLatText, c.QthLat, c.QthLatProblem)};
}

QStringList UploadIdentityProblems(const SettingsInUse &c)
{
    QStringList problems;
    if (c.MyCall.isEmpty())
        problems << QStringLiteral("MYCALL is missing");
    else if (c.MyCall.size() > MaxCallSignLength)
        problems << QStringLiteral("MYCALL \"%1\" is longer than %2 characters").arg(c.MyCall).arg(MaxCallSignLength);
    // Latitude problems are listed before longitude problems, both after the call-sign problem.
    for (const QString &problem : {PositionProblem("QTH_LAT", c.QthLatText, c.QthLatProblem),
                                   PositionProblem("QTH_LONG", c.QthLongText, c.QthLongProblem)}) {
        if (!problem.isEmpty())
            problems << problem;
    }
    // Every line gets the same suffix, which says that uploads stay queued.
    for (QString &problem : problems)
        problem += QStringLiteral(": the telemetry server would refuse every upload; they wait in the queue until "
                                  "conf.ini is fixed and Tellwick started again");
    return problems;
}

std::optional<QString> MendedBody(const QString &body, const UploadIdentity &identity)
{
    QString mended = body;
    // Each field is tested on the original body, while replacements build up in `mended`. A field
    // that is absent is tested as empty, so it is always replaced.
    if (!IsGoodCallSign(FormFieldOf(body, QStringLiteral("source")).value_or(QString())))
        mended = WithFormField(mended, QStringLiteral("source"), identity.source);
    if (!IsGoodPosition(FormFieldOf(body, QStringLiteral("longitude")).value_or(QString()), PositionAxis::Longitude))
        mended = WithFormField(mended, QStringLiteral("longitude"), identity.longitude);
    if (!IsGoodPosition(FormFieldOf(body, QStringLiteral("latitude")).value_or(QString()), PositionAxis::Latitude))
        mended = WithFormField(mended, QStringLiteral("latitude"), identity.latitude);
    // The whole texts are compared, so replacements that leave the body unchanged also yield
    // nothing.
    return mended == body ? std::nullopt : std::optional(mended);
}

void TakePosition(const SettingsFromFile &settings, SettingsInUse &config)
{
    // Absent texts become empty strings; the numbers and problems are copied as they are.
    config.QthLatText = settings.QthLatText.value_or(QString());
    config.QthLongText = settings.QthLongText.value_or(QString());
    config.QthLat = settings.QthLat;
    config.QthLong = settings.QthLong;
    config.QthLatProblem = settings.QthLatProblem;
    config.QthLongProblem = settings.QthLongProblem;
}
