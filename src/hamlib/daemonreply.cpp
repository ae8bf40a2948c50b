/*
 * Parses a daemon's extended-format answer, arriving in any pieces, into a DaemonReply: a first
 * line naming the command, then value lines, then a closing "RPRT n". append splits the bytes into
 * lines and checks each byte, and takeLine classifies each line. fail leaves the reader Unreadable
 * with a reason for the caller. The free functions give report codes their text and tell which
 * codes mean the value itself was refused.
 */
#include "hamlib/daemonreply.h"

#include <algorithm>
#include <cmath>

namespace {

bool IsPrintable(char c)
{
    // A tab is allowed; append handles '\r' on its own.
    return (c >= 0x20 && c <= 0x7E) || c == '\t';
}

bool IsNameChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool IsWord(const QByteArray &text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), IsNameChar);
}

bool IsName(const QByteArray &text)
{
    if (text.isEmpty())
        return false;
    for (char c : text) {
        if (!IsNameChar(c) && c != ' ')
            return false;
    }
    // Spaces may appear inside a key but not at its start: "set pos" passes, while " pos" does
    // not.
    return IsNameChar(text.front());
}

// "RPRT n" with a whole number of at most six digits.
std::optional<int> ReportCode(const QByteArray &line)
{
    if (!line.startsWith("RPRT "))
        return std::nullopt;
    // The sign is stripped only to check the digits, and toInt reads the signed text, so "RPRT
    // -11" gives -11, while "RPRT +1" and "RPRT 1234567" give nothing.
    const QByteArray digits = line.mid(5);
    const bool negative = digits.startsWith('-');
    const QByteArray bare = negative ? digits.mid(1) : digits;
    if (bare.isEmpty() || bare.size() > 6)
        return std::nullopt;
    for (char c : bare) {
        if (c < '0' || c > '9')
            return std::nullopt;
    }
    return digits.toInt();
}

QString Shown(const QByteArray &line)
{
    // At most 40 bytes of an unexpected line go into the problem text.
    return QString::fromLatin1(line.left(40));
}

} // namespace

std::optional<double> DaemonReply::number(const QByteArray &key) const
{
    for (const auto &[k, v] : values) {
        if (k != key)
            continue;
        bool ok = false;
        const double value = v.trimmed().toDouble(&ok);  // C locale: a point, never a comma
        if (ok && std::isfinite(value))
            return value;
        // The first matching key decides: a malformed or infinite value is not looked for again
        // under a later duplicate key.
        return std::nullopt;
    }
    return std::nullopt;
}

ReplyReader::ReplyReader(QByteArray expectedCommand) : expected_(std::move(expectedCommand)) {}

ReplyReader::Status ReplyReader::append(const QByteArray &bytes)
{
    for (char c : bytes) {
        if (status_ == Status::Unreadable)
            break;
        // Any byte after the RPRT line, even in the same read, makes the answer unreadable.
        if (status_ == Status::Complete)
            return fail(QStringLiteral("bytes after the end of the answer"));
        if (c == '\n') {
            // A line ending in "\r\n" is taken the same as one ending in "\n".
            if (pending_.endsWith('\r'))
                pending_.chop(1);
            const QByteArray line = pending_;
            pending_.clear();
            status_ = takeLine(line);
        } else if (!IsPrintable(c) && c != '\r') {
            return fail(QStringLiteral("a byte 0x%1 that no answer holds")
                            .arg(static_cast<unsigned char>(c), 2, 16, QLatin1Char('0')));
        } else if (pending_.size() >= MaxLineBytes) {
            return fail(QStringLiteral("a line longer than %1 bytes").arg(MaxLineBytes));
        } else {
            pending_ += c;
        }
    }
    return status_;
}

ReplyReader::Status ReplyReader::takeLine(const QByteArray &line)
{
    if (++lines_ > MaxLines)
        return fail(QStringLiteral("more than %1 lines").arg(MaxLines));
    // RPRT ends the answer on any line, even the first, so an answer of only "RPRT -4" completes
    // with no command name.
    if (const std::optional<int> code = ReportCode(line)) {
        reply_.code = *code;
        return Status::Complete;
    }
    const qsizetype colon = line.indexOf(':');
    // A line with no colon is allowed only after the first line; on the first line, its empty key
    // fails IsName.
    if (colon < 0 && lines_ > 1) {
        // A state listing's own lines: "rot_type=AzEl", and "done" at its end.
        const qsizetype equals = line.indexOf('=');
        const QByteArray word = equals < 0 ? line : line.left(equals);
        if (!IsWord(word))
            return fail(QStringLiteral("\"%1\"").arg(Shown(line)));
        // "rot_type=AzEl" gives the key rot_type with the value AzEl; a line with no '=' gives an
        // empty value.
        reply_.values.append({word, equals < 0 ? QByteArray() : line.mid(equals + 1)});
        return Status::Incomplete;
    }
    const QByteArray key = colon < 0 ? QByteArray() : line.left(colon);
    if (!IsName(key))
        return fail(QStringLiteral("\"%1\"").arg(Shown(line)));
    if (lines_ == 1) {
        // An answer naming another command, such as a late reply to an earlier one, is rejected;
        // an empty expected name accepts any command.
        if (!expected_.isEmpty() && key != expected_)
            return fail(QStringLiteral("an answer to %1, not to %2")
                            .arg(QString::fromLatin1(key), QString::fromLatin1(expected_)));
        reply_.command = key;
        return Status::Incomplete;
    }
    // The key is kept as written, while spaces around the value are trimmed.
    reply_.values.append({key, line.mid(colon + 1).trimmed()});
    return Status::Incomplete;
}

ReplyReader::Status ReplyReader::fail(const QString &why)
{
    status_ = Status::Unreadable;
    problem_ = why;
    return status_;
}

QString ReportCodeText(int code)
{
    switch (code) {
    case -1: return QStringLiteral("invalid argument");
    case -4: return QStringLiteral("not implemented");
    case -5: return QStringLiteral("timeout");
    case -6: return QStringLiteral("input/output error");
    case -9: return QStringLiteral("rejected");
    case -11: return QStringLiteral("not available");
    case -17: return QStringLiteral("argument out of domain");
    case -21: return QStringLiteral("limit exceeded");
    default: return {};
    }
}

bool RefusesTheValue(int code)
{
    // DaemonLink stops resending a value refused with one of these codes, while it tries again
    // after any other code.
    return code == -1 || code == -17 || code == -21;
}
