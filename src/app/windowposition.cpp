/*
 * Writes the window's LEFT and TOP into conf.ini's content, keeps every other line as it was and
 * ends each line with CR LF.
 */
#include "windowposition.h"

#include "stationconfig.h"

namespace {

QByteArray PositionLine(const char *key, int edge)
{
    // An edge of 0 or less is written as 1, so -5 gives "LEFT = 1".
    return QByteArray(key) + " = " + QByteArray::number(edge > 0 ? edge : 1) + "\r\n";
}

// The key of a setting line, compared as conf.ini's reader compares it.
QByteArray KeyOf(const QByteArray &line)
{
    const qsizetype eq = line.indexOf('=');
    // A comment line, or a line without "=", has no key and is copied unchanged.
    if (eq < 0 || line.startsWith('#'))
        return {};
    QByteArray key = line.left(eq);
    while (key.startsWith(' '))
        key.remove(0, 1);
    while (key.endsWith(' '))
        key.chop(1);
    return key;
}

} // namespace

QByteArray RewriteWindowPosition(const QByteArray &conf, int leftTwips, int topTwips)
{
    QByteArray out;
    bool positionMet = false;
    for (const QByteArray &line : SplitLines(conf)) {
        const QByteArray key = KeyOf(line);
        if (key == "LEFT" || key == "TOP") {
            out += key == "LEFT" ? PositionLine("LEFT", leftTwips) : PositionLine("TOP", topTwips);
            positionMet = true;
        } else {
            out += line + "\r\n";
        }
    }
    // Both lines are appended only when neither key was found.
    if (!positionMet)
        out += PositionLine("LEFT", leftTwips) + PositionLine("TOP", topTwips);
    return out;
}
