/*
 * Reads conf.ini into SettingsFromFile. Each line is split at its first '=' into a trimmed key and
 * value, and the key is looked up in a table of known keys. That key's reader stores the value
 * into the settings and returns what was wrong with it. Problems, unknown keys included, are
 * collected with their line number and never stop the read. After the last line, the Hamlib
 * settings are settled together and their problems appended.
 */
#include "station/stationconfig.h"

#include "common/text.h"
#include "station/position.h"
#include "tle/elementsetrefresh.h"
#include "track/cataloguenumber.h"

#include <QDir>

#include <algorithm>

namespace {

QString LogRootOf(const QString &value)
{
    // QDir::separator() is '\' on Windows and '/' elsewhere.
    const QString sep = QDir::separator();
    // A separator is always appended and doubled ones are then merged. "logs/" becomes "logs//"
    // and then "logs/"; "a//b" becomes "a/b/". In a run of three, only the first pair merges,
    // because the skipped character is never compared. An empty value gives a lone separator.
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
    // The converted text is kept for display, while the degrees come from ReadPosition on the
    // value as written.
    QString converted = value;
    converted.replace(u',', u'.');
    text = converted;
    const PositionReading reading = ReadPosition(value, axis);
    number = reading.degrees.value_or(0);
    problem = reading.problem;
}

// Rounds half to even, turns anything at or below 0 into 1, and caps at 1,000,000,000 so the cast
// to int cannot overflow. For example, 0.5 gives 0 and then 1, 2.5 gives 2, and -7 gives 1.
int WindowEdge(double value)
{
    const qint64 edge = RoundHalfEven(value);
    return edge <= 0 ? 1 : static_cast<int>(std::min<qint64>(edge, 1'000'000'000));
}

bool IsAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Whether the leading-number rule finds a number at the start of the value at all.
bool StartsWithNumber(const QString &value)
{
    // Accepts an optional sign, then either a digit or a point followed by a digit. "+5", "-.5"
    // and "5px" count as numbers; "", ".", "-" and "abc" do not.
    const qsizetype at = !value.isEmpty() && (value[0] == u'+' || value[0] == u'-') ? 1 : 0;
    if (at < value.size() && IsAsciiDigit(value[at]))
        return true;
    return at + 1 < value.size() && value[at] == u'.' && IsAsciiDigit(value[at + 1]);
}

bool IsOn(const QString &value, bool orAuto)
{
    // The match ignores case. AUTO counts as on only where orAuto is set (SOUNDMODEM); any other
    // text, empty included, is off.
    const QString upper = value.toUpper();
    return upper == u"ON" || (orAuto && upper == u"AUTO");
}

// What reading a value found wrong with it; empty when nothing.
using Problem = QString;

// A numeric value: `apply` gets its leading number (0 when it has none, which is named).
template <typename Apply>
Problem Number(const QString &value, Apply apply)
{
    // apply always runs, so a value without a number still overwrites the field. For example,
    // TCP_PORT = abc sets the port to 0, and UPLOAD_PARALLEL = abc gives 1 after the clamp, each
    // with the problem named.
    apply(LeadingNumber(value));
    return StartsWithNumber(value) ? Problem() : QStringLiteral("\"%1\" is not a number").arg(value);
}

using KeyReader = Problem (*)(SettingsFromFile &s, const SettingLine &line);

// The catalogue number of a REPORT_URL_<NORAD> key as the selection writes it (7530 and A0000 as
// 07530 and 100000); a key that is no number stays as written.
QString NoradKey(const QString &suffix)
{
    const std::optional<long> number = ReadCatalogueNumber(suffix.toStdString());
    return number ? QString::fromStdString(CatalogueNumberText(*number)) : suffix;
}

// A rotator's or radio's value: what is wrong with it follows the value as written.
Problem Quoted(const SettingLine &l, const QString &problem)
{
    // An empty problem passes through unchanged; otherwise the quoted value comes first and the
    // reader's problem text follows it.
    return problem.isEmpty() ? problem : QStringLiteral("\"%1\" %2").arg(l.value, problem);
}

struct KnownKey {
    const char16_t *key;
    KeyReader read;
    bool prefix = false; // the key names a family: REPORT_URL_<NORAD>
};

// Every key conf.ini knows, with how its value is read. A new setting is one line here.
const KnownKey KnownKeys[] = {
    {u"FILE_PATH", [](SettingsFromFile &s, const SettingLine &l) { s.FilePath = LogRootOf(l.value); return Problem(); }},
    {u"SERVER", [](SettingsFromFile &s, const SettingLine &l) { s.ServerUrl = l.value; return Problem(); }},
    {u"TCP_SERVER", [](SettingsFromFile &s, const SettingLine &l) { s.TcpServer = l.value; return Problem(); }},
    {u"TCP_PORT", [](SettingsFromFile &s, const SettingLine &l) {
         // The value is rounded half to even, so 2.5 gives 2 and 3.5 gives 4.
         return Number(l.value, [&](double n) { s.TcpPort = RoundHalfEven(n); });
     }},
    {u"TLEFILE", [](SettingsFromFile &s, const SettingLine &l) { s.TleFilePath = l.value; return Problem(); }},
    {u"MYCALL", [](SettingsFromFile &s, const SettingLine &l) { s.MyCall = l.value; return Problem(); }},
    {u"QTH_LAT", [](SettingsFromFile &s, const SettingLine &l) {
         ReadCoordinate(l.value, PositionAxis::Latitude, s.QthLatText, s.QthLat, s.QthLatProblem);
         return Problem();
     }},
    {u"QTH_LONG", [](SettingsFromFile &s, const SettingLine &l) {
         ReadCoordinate(l.value, PositionAxis::Longitude, s.QthLongText, s.QthLong, s.QthLongProblem);
         return Problem();
     }},
    {u"QTH_HEIGHT", [](SettingsFromFile &s, const SettingLine &l) {
         // The field holds one thousandth of the written number.
         return Number(l.value, [&](double n) { s.QthHeight = n / 1000; });
     }},
    {u"SOUNDMODEM", [](SettingsFromFile &s, const SettingLine &l) { s.SoundmodemAuto = IsOn(l.value, true); return Problem(); }},
    {u"LEFT", [](SettingsFromFile &s, const SettingLine &l) {
         return Number(l.value, [&](double n) { s.WindowLeft = WindowEdge(n); });
     }},
    {u"TOP", [](SettingsFromFile &s, const SettingLine &l) {
         return Number(l.value, [&](double n) { s.WindowTop = WindowEdge(n); });
     }},
    {u"UPLOAD_PARALLEL", [](SettingsFromFile &s, const SettingLine &l) {
         // The value is clamped to 1..6, so 0 gives 1 and 10 gives 6.
         return Number(l.value, [&](double n) { s.UploadParallel = int(std::clamp<qint64>(RoundHalfEven(n), 1, 6)); });
     }},
    {u"UPLOAD_BACKOFF_MS", [](SettingsFromFile &s, const SettingLine &l) {
         // The value is at least 1; a written 0 or a negative becomes 1.
         return Number(l.value, [&](double n) { s.UploadFirstPauseMs = std::max<qint64>(RoundHalfEven(n), 1); });
     }},
    {u"UPLOAD_RETRY_AFTER_MAX", [](SettingsFromFile &s, const SettingLine &l) {
         return Number(l.value, [&](double n) { s.UploadRetryAfterMaxS = std::max<qint64>(RoundHalfEven(n), 0); });
     }},
    {u"UPLOAD_BACKLOG_MB", [](SettingsFromFile &s, const SettingLine &l) {
         // This value is stored without rounding or bounds.
         return Number(l.value, [&](double n) { s.UploadBacklogMb = n; });
     }},
    {u"REPORT_URL_", [](SettingsFromFile &s, const SettingLine &l) { s.ReportUrls.insert(NoradKey(l.key.mid(11)), l.value); return Problem(); }, true},
    {u"TLE_URL", [](SettingsFromFile &s, const SettingLine &l) { s.unattended.TleUrls = ElementSetUrls(l.value); return Problem(); }},
    {u"TLE_REFRESH_HOURS", [](SettingsFromFile &s, const SettingLine &l) {
         // A zero or negative value is a valid number and names no problem, but it leaves the
         // refresh hours as they were.
         return Number(l.value, [&](double n) {
             if (n > 0)
                 s.unattended.TleRefreshHours = n;
         });
     }},
    {u"TRACK_MODEL", [](SettingsFromFile &s, const SettingLine &l) {
         const std::optional<TrackModel> model = TrackModelNamed(l.value.toStdString());
         // An unknown model name still sets the model, falling back to PLAN13, and names the
         // problem.
         s.OrbitModel = model.value_or(TrackModel::Plan13);
         return model ? Problem() : QStringLiteral("\"%1\" is no orbit model (SGP4 or PLAN13): PLAN13 taken").arg(l.value);
     }},
    {u"ALLOW_UPLOAD", [](SettingsFromFile &s, const SettingLine &l) { s.AllowUpload = IsOn(l.value, false); return Problem(); }},
    {u"FOLLOW_PASSES", [](SettingsFromFile &s, const SettingLine &l) {
         s.unattended.FollowPasses = IsOn(l.value, false);
         return Problem();
     }},
    {u"FOLLOW_MIN_EL", [](SettingsFromFile &s, const SettingLine &l) {
         return Number(l.value, [&](double n) { s.unattended.FollowMinElevation = std::clamp(n, -90.0, 90.0); });
     }},
    {u"FOLLOW_HOLD_MINUTES", [](SettingsFromFile &s, const SettingLine &l) {
         // The value is clamped to 0..1440 and then truncated by the int cast, so 90.7 gives 90.
         return Number(l.value, [&](double n) { s.unattended.FollowHoldMinutes = int(std::clamp(n, 0.0, 24.0 * 60)); });
     }},
    {u"STATUS_MINUTES", [](SettingsFromFile &s, const SettingLine &l) {
         return Number(l.value, [&](double n) { s.unattended.StatusMinutes = int(std::clamp(n, 0.0, 24.0 * 60)); });
     }},
    // Read by the status page when it starts, which names what is wrong with them.
    {u"STATUS_HTTP", [](SettingsFromFile &s, const SettingLine &l) { s.unattended.StatusHttp = l.value; return Problem(); }},
    {u"STATUS_TOKEN", [](SettingsFromFile &s, const SettingLine &l) { s.unattended.StatusToken = l.value; return Problem(); }},
    {u"STATUS_HOSTS", [](SettingsFromFile &s, const SettingLine &l) { s.unattended.StatusHosts = l.value; return Problem(); }},
    {u"STATUS_TLS_CERT", [](SettingsFromFile &s, const SettingLine &l) { s.unattended.StatusTlsCert = l.value; return Problem(); }},
    {u"STATUS_TLS_KEY", [](SettingsFromFile &s, const SettingLine &l) { s.unattended.StatusTlsKey = l.value; return Problem(); }},
    {u"ROTATOR", [](SettingsFromFile &s, const SettingLine &l) {
         // The rotator and radio readers check ranges themselves; ReadNumberValue gets the lowest
         // and highest accepted value, and Quoted puts the written value in front of any problem.
         return Quoted(l, ReadAddressValue(l.value, s.hamlib.rotator.address));
     }},
    {u"ROTATOR_THRESHOLD", [](SettingsFromFile &s, const SettingLine &l) {
         return Quoted(l, ReadNumberValue(l.value, 0.1, 90, s.hamlib.rotator.threshold));
     }},
    {u"ROTATOR_PERIOD", [](SettingsFromFile &s, const SettingLine &l) {
         return Quoted(l, ReadNumberValue(l.value, ShortestPeriod, LongestPeriod, s.hamlib.rotator.period));
     }},
    {u"ROTATOR_AZ_MIN", [](SettingsFromFile &s, const SettingLine &l) {
         return Quoted(l, ReadNumberValue(l.value, -360, 360, s.hamlib.rotator.limits.azMin));
     }},
    {u"ROTATOR_AZ_MAX", [](SettingsFromFile &s, const SettingLine &l) {
         return Quoted(l, ReadNumberValue(l.value, 0, 720, s.hamlib.rotator.limits.azMax));
     }},
    {u"ROTATOR_EL_MAX", [](SettingsFromFile &s, const SettingLine &l) {
         return Quoted(l, ReadNumberValue(l.value, 1, 180, s.hamlib.rotator.limits.elMax));
     }},
    {u"ROTATOR_PARK", [](SettingsFromFile &s, const SettingLine &l) {
         return Quoted(l, ReadParkValue(l.value, s.hamlib.rotator.park));
     }},
    {u"ROTATOR_LEAD", [](SettingsFromFile &s, const SettingLine &l) {
         return Quoted(l, ReadNumberValue(l.value, 0, 3600, s.hamlib.rotator.lead));
     }},
    {u"ROTATOR_MIN_EL", [](SettingsFromFile &s, const SettingLine &l) {
         return Quoted(l, ReadNumberValue(l.value, 0, 89, s.hamlib.rotator.minElevation));
     }},
    {u"ROTATOR_AZ_OFFSET", [](SettingsFromFile &s, const SettingLine &l) {
         return Quoted(l, ReadNumberValue(l.value, -180, 180, s.hamlib.rotator.azimuthOffset));
     }},
    {u"RIG", [](SettingsFromFile &s, const SettingLine &l) { return Quoted(l, ReadAddressValue(l.value, s.hamlib.rig.receiver)); }},
    {u"RIG_TX", [](SettingsFromFile &s, const SettingLine &l) {
         return Quoted(l, ReadAddressValue(l.value, s.hamlib.rig.transmitter));
     }},
    {u"RIG_PERIOD", [](SettingsFromFile &s, const SettingLine &l) {
         return Quoted(l, ReadNumberValue(l.value, ShortestPeriod, LongestPeriod, s.hamlib.rig.period));
     }},
    {u"RIG_STEP", [](SettingsFromFile &s, const SettingLine &l) { return Quoted(l, ReadStepValue(l.value, s.hamlib.rig.step)); }},
    {u"RIG_DIAL_OFFSET", [](SettingsFromFile &s, const SettingLine &l) {
         // Only OFF, in any case, turns the dial offset off; every other value, empty included,
         // keeps it.
         s.hamlib.rig.keepDialOffset = l.value.compare(QLatin1String("OFF"), Qt::CaseInsensitive) != 0;
         return Problem();
     }},
    {u"RIG_LO_DOWN", [](SettingsFromFile &s, const SettingLine &l) {
         return Quoted(l, ReadOscillatorValue(l.value, s.hamlib.rig.downlinkLoHz));
     }},
    {u"RIG_LO_UP", [](SettingsFromFile &s, const SettingLine &l) {
         return Quoted(l, ReadOscillatorValue(l.value, s.hamlib.rig.uplinkLoHz));
     }},
};

const KnownKey *FindKey(const QString &key)
{
    // The table is scanned in order. Plain keys must match exactly, with case. A prefix key must
    // be strictly longer than its prefix, so a bare "REPORT_URL_" is unknown.
    for (const KnownKey &known : KnownKeys) {
        const QStringView name(known.key);
        if (known.prefix ? key.startsWith(name) && key.size() > name.size() : key == name)
            return &known;
    }
    return nullptr;
}

} // namespace

std::optional<SettingLine> SplitSettingLine(const QByteArray &line)
{
    // Only a '#' in the very first byte marks a comment; an indented '#' line with an '=' is read
    // as a setting.
    if (line.isEmpty() || line.startsWith('#'))
        return std::nullopt;
    const QString text = EightBitText(line);
    // The split happens at the first '=', so values such as URLs may contain further '=' signs.
    const qsizetype eq = text.indexOf(u'=');
    if (eq < 0)
        return std::nullopt;
    return SettingLine{TrimBlanks(text.left(eq)), TrimBlanks(text.mid(eq + 1))};
}

SettingsFromFile ReadStationConfig(const QByteArray &content)
{
    SettingsFromFile settings;
    // Every line is counted, the skipped ones too, so the number in a problem is the line's
    // 1-based place in the file.
    int lineNumber = 0;
    for (const QByteArray &line : SplitLines(content)) {
        ++lineNumber;
        const std::optional<SettingLine> setting = SplitSettingLine(line);
        if (!setting)
            continue;
        const QString where = QStringLiteral("conf.ini line %1: ").arg(lineNumber);
        const KnownKey *known = FindKey(setting->key);
        if (!known) {
            settings.problems.append(where + QStringLiteral("unknown key ") + setting->key);
            continue;
        }
        const Problem problem = known->read(settings, *setting);
        if (!problem.isEmpty())
            settings.problems.append(where + setting->key + u' ' + problem);
    }
    // The Hamlib settings are checked together only after every line is read, so their problems
    // carry no line number.
    for (const QString &problem : SettleHamlibSettings(settings.hamlib))
        settings.problems.append(QStringLiteral("conf.ini: ") + problem);
    return settings;
}
