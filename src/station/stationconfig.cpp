#include "station/stationconfig.h"

#include "common/text.h"
#include "station/position.h"

#include <QDir>

#include <algorithm>

namespace {

QString LogRootOf(const QString &value)
{
    const QString sep = QDir::separator();
    QString path = value + sep;
    // One pass over the text: every pair of adjacent separators becomes one.
    QString collapsed;
    for (qsizetype i = 0; i < path.size(); ++i) {
        collapsed += path[i];
        if (path[i] == sep[0] && i + 1 < path.size() && path[i + 1] == sep[0])
            ++i;
    }
    return collapsed;
}

// Latitude or longitude: the text with decimal commas as points; the degrees as ReadPosition reads
// them (0, with the problem named, when it cannot).
void ReadCoordinate(const QString &value, PositionAxis axis, std::optional<QString> &text, double &number,
                    QString &problem)
{
    QString converted = value;
    converted.replace(u',', u'.');
    text = converted;
    const PositionReading reading = ReadPosition(value, axis);
    number = reading.degrees.value_or(0);
    problem = reading.problem;
}

int WindowEdge(const QString &value)
{
    const qint64 edge = RoundHalfEven(LeadingNumber(value));
    return edge <= 0 ? 1 : static_cast<int>(std::min<qint64>(edge, 1'000'000'000));
}

void ApplySetting(SettingsFromFile &s, const QString &key, const QString &value)
{
    if (key == u"FILE_PATH")
        s.FilePath = LogRootOf(value);
    else if (key == u"SERVER")
        s.ServerUrl = value;
    else if (key == u"TCP_SERVER")
        s.TcpServer = value;
    else if (key == u"TCP_PORT")
        s.TcpPort = RoundHalfEven(LeadingNumber(value));
    else if (key == u"TLEFILE")
        s.TleFilePath = value;
    else if (key == u"MYCALL")
        s.MyCall = value;
    else if (key == u"QTH_LAT")
        ReadCoordinate(value, PositionAxis::Latitude, s.QthLatText, s.QthLat, s.QthLatProblem);
    else if (key == u"QTH_LONG")
        ReadCoordinate(value, PositionAxis::Longitude, s.QthLongText, s.QthLong, s.QthLongProblem);
    else if (key == u"QTH_HEIGHT")
        s.QthHeight = LeadingNumber(value) / 1000;
    else if (key == u"SOUNDMODEM")
        s.SoundmodemAuto = value.toUpper() == u"AUTO" || value.toUpper() == u"ON";
    else if (key == u"LEFT")
        s.WindowLeft = WindowEdge(value);
    else if (key == u"TOP")
        s.WindowTop = WindowEdge(value);
    else if (key == u"UPLOAD_PARALLEL")
        s.UploadParallel = int(std::clamp<qint64>(RoundHalfEven(LeadingNumber(value)), 1, 6));
    else if (key == u"UPLOAD_BACKOFF_MS")
        s.UploadFirstPauseMs = std::max<qint64>(RoundHalfEven(LeadingNumber(value)), 1);
    else if (key.startsWith(u"REPORT_URL_") && key.size() > 11)
        s.ReportUrls.insert(key.mid(11), value);
}

} // namespace

std::optional<SettingLine> SplitSettingLine(const QByteArray &line)
{
    if (line.isEmpty() || line.startsWith('#'))
        return std::nullopt;
    const QString text = EightBitText(line);
    const qsizetype eq = text.indexOf(u'=');
    if (eq < 0)
        return std::nullopt;
    return SettingLine{TrimBlanks(text.left(eq)), TrimBlanks(text.mid(eq + 1))};
}

SettingsFromFile ReadStationConfig(const QByteArray &content)
{
    SettingsFromFile settings;
    for (const QByteArray &line : SplitLines(content)) {
        if (const std::optional<SettingLine> setting = SplitSettingLine(line))
            ApplySetting(settings, setting->key, setting->value);
    }
    return settings;
}
