/*
 * Rewrites conf.ini's content with new LEFT and TOP window edges. Every other line is copied
 * unchanged, and each output line ends in CR LF.
 */
#include "station/windowposition.h"

#include "station/stationconfig.h"
#include "common/text.h"

namespace {

QByteArray PositionLine(const char *key, int edge)
{
    // Edges of 0 or less become 1: a left edge of -200 is written as "LEFT = 1".
    return QByteArray(key) + " = " + QByteArray::number(edge > 0 ? edge : 1) + "\r\n";
}


} // namespace

QByteArray RewriteWindowPosition(const QByteArray &conf, int leftTwips, int topTwips)
{
    QByteArray out;
    bool positionMet = false;
    for (const QByteArray &line : SplitLines(conf)) {
        const std::optional<SettingLine> setting = SplitSettingLine(line);
        const QString key = setting ? setting->key : QString();
        // Each LEFT or TOP line found is rewritten in place, so a key that appears twice is
        // written twice.
        if (key == u"LEFT" || key == u"TOP") {
            out += key == u"LEFT" ? PositionLine("LEFT", leftTwips) : PositionLine("TOP", topTwips);
            positionMet = true;
        } else {
            out += line + "\r\n";
        }
    }
    // Both lines are appended only when neither key was present.
    if (!positionMet)
        out += PositionLine("LEFT", leftTwips) + PositionLine("TOP", topTwips);
    return out;
}
