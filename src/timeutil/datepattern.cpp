/*
 * Formats a date and time by a pattern of letter runs (y, m, d, h, n and s in either case) and
 * copies every other character as it stands. Each run is cut into tokens of the longest length
 * allowed, so five y's print a four-digit year and then a day of the year. A two-letter m right
 * after an hour token means minutes and otherwise the month, so both 'hh:mm' and 'dd.mm.yyyy'
 * work.
 */
#include "timeutil/datepattern.h"

namespace {

QString TwoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

// The longest token of `letter` that fits in a run of `run` letters.
int TokenLength(QChar letter, int run)
{
    const char c = letter.toLatin1();
    // y, m and d have one-, two- and four-letter forms; h, n and s have only one and two. A run of
    // three d's gives 2, and the third d is read next as a single d.
    const int longest = (c == 'y' || c == 'm' || c == 'd') ? 4 : 2;
    for (int len = longest; len > 1; len /= 2) {
        if (run >= len)
            return len;
    }
    return 1;
}

bool IsTokenLetter(QChar c)
{
    return QStringLiteral("ymdhns").contains(c);
}

} // namespace

QString FormatDatePattern(const QString &pattern, const QDateTime &moment, const QLocale &locale)
{
    const QDate date = moment.date();
    const QTime time = moment.time();
    QString out;
    bool afterHour = false;
    int i = 0;
    while (i < pattern.size()) {
        const QChar letter = pattern[i].toLower();
        if (!IsTokenLetter(letter)) {
            out += pattern[i++];
            continue;
        }
        int run = 1;
        // Runs are compared without case, so 'YYyy' is one four-letter year token.
        while (i + run < pattern.size() && pattern[i + run].toLower() == letter)
            ++run;
        const int len = TokenLength(letter, run);
        // Only len letters are used; the rest of a longer run starts the next token.
        i += len;
        const char c = letter.toLatin1();
        switch (c) {
        case 'y':
            out += len == 4 ? QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0'))
                 : len == 2 ? TwoDigits(date.year() % 100)
                            : QString::number(date.dayOfYear());
            break;
        case 'm':
            // Only a two-letter m can mean minutes; a single m after an hour still prints the
            // month number.
            if (len == 2 && afterHour)
                out += TwoDigits(time.minute());
            else
                out += len == 4 ? locale.monthName(date.month(), QLocale::LongFormat)
                     : len == 2 ? TwoDigits(date.month())
                                : QString::number(date.month());
            break;
        case 'd':
            out += len == 4 ? locale.dayName(date.dayOfWeek(), QLocale::LongFormat)
                 : len == 2 ? TwoDigits(date.day())
                            : QString::number(date.day());
            break;
        case 'h':
            out += len == 2 ? TwoDigits(time.hour()) : QString::number(time.hour());
            break;
        case 'n':
            out += len == 2 ? TwoDigits(time.minute()) : QString::number(time.minute());
            break;
        case 's':
            out += len == 2 ? TwoDigits(time.second()) : QString::number(time.second());
            break;
        }
        // Any token other than h clears the flag. Literal characters skip this line, so in 'h:mm'
        // the mm still reads as minutes.
        afterHour = c == 'h';
    }
    return out;
}
