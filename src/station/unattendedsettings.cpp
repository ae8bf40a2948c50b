/*
 * Reads the unattended-operation keys from conf.ini's raw content, one line at a time. Lines that
 * do not split into key and value are skipped, as are unknown keys. A key given twice keeps its
 * last value, and absent keys keep UnattendedSettings' defaults.
 */
#include "station/unattendedsettings.h"

#include "station/stationconfig.h"
#include "common/text.h"
#include "tle/elementsetrefresh.h"

#include <algorithm>

UnattendedSettings ReadUnattendedSettings(const QByteArray &confContent)
{
    UnattendedSettings s;
    for (const QByteArray &bytes : SplitLines(confContent)) {
        const std::optional<SettingLine> line = SplitSettingLine(bytes);
        if (!line)
            continue;
        if (line->key == QLatin1String("TLE_URL"))
            s.TleUrls = ElementSetUrls(line->value);
        else if (line->key == QLatin1String("TLE_REFRESH_HOURS") && LeadingNumber(line->value) > 0)
            s.TleRefreshHours = LeadingNumber(line->value);
        else if (line->key == QLatin1String("FOLLOW_PASSES"))
            s.FollowPasses = line->value.compare(QLatin1String("ON"), Qt::CaseInsensitive) == 0;
        else if (line->key == QLatin1String("FOLLOW_MIN_EL"))
            s.FollowMinElevation = std::clamp(LeadingNumber(line->value), -90.0, 90.0);
        else if (line->key == QLatin1String("STATUS_MINUTES"))
            s.StatusMinutes = static_cast<int>(std::clamp(LeadingNumber(line->value), 0.0, 24.0 * 60));
        else if (line->key == QLatin1String("STATUS_HTTP"))
            s.StatusHttp = line->value;
        else if (line->key == QLatin1String("STATUS_TOKEN"))
            s.StatusToken = line->value;
    }
    return s;
}
