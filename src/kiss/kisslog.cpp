#include "kiss/kisslog.h"

#include "kiss/kissframe.h"
#include "timeutil/timestamps.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QString UnsafeChars = QStringLiteral("/\\:*?\"<>|");

QString JoinPath(const QString &directory, const QString &name)
{
    if (directory.isEmpty() || directory.endsWith(u'/') || directory.endsWith(u'\\'))
        return directory + name;
    return directory + u'/' + name;
}

void AppendStuffed(QByteArray &out, char byte)
{
    if (byte == Kiss::Fend)
        out += QByteArray::fromRawData("\xDB\xDC", 2);
    else if (byte == Kiss::Fesc)
        out += QByteArray::fromRawData("\xDB\xDD", 2);
    else
        out += byte;
}

// Makes the satellite's directory when nothing of that name exists; returns the error, if any.
QString EnsureLogDirectory(const QString &filePath, const QString &satName)
{
    if (satName.isEmpty())
        return QString();
    const QString directory = KissLogDirectory(filePath, satName);
    const QFileInfo info(directory);
    if (info.isDir())
        return QString();
    if (info.exists())
        return QStringLiteral("cannot create directory %1: a file of that name exists").arg(directory);
    if (!QFileInfo(filePath).isDir())
        return QStringLiteral("cannot create directory %1: the log directory %2 does not exist")
            .arg(directory, filePath);
    if (!QDir(filePath).mkdir(SafeFileName(satName)))
        return QStringLiteral("cannot create directory %1").arg(directory);
    return QString();
}

qint64 WriteToFile(QIODevice &file, const QByteArray &bytes)
{
    return file.write(bytes);
}

KissLogWriteFunction writeBytes = WriteToFile;

// Appends one record whole or not at all: a record that could not be written completely (a full
// disk) is cut off again, so that the next record does not follow a torn one.
QString WriteRecord(const QString &path, const QByteArray &record)
{
    // Unbuffered, so that nothing of a failed record is left to be flushed when the file closes.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return QStringLiteral("cannot open %1: %2").arg(path, file.errorString());
    const qint64 before = file.size();
    // A disk that fills up gives a short write first and the reason only on the next try.
    qint64 written = 0;
    for (qint64 n = 0; written < record.size(); written += n) {
        if ((n = writeBytes(file, record.mid(written))) <= 0)
            break;
    }
    if (written == record.size())
        return QString();
    const QString reason = file.error() != QFileDevice::NoError
        ? file.errorString()
        : QStringLiteral("only %1 of %2 bytes written").arg(qMax<qint64>(written, 0)).arg(record.size());
    if (!file.resize(before))
        return QStringLiteral("cannot write %1: %2; the partial record stays in the file (%3)")
            .arg(path, reason, file.errorString());
    return QStringLiteral("cannot write %1: %2").arg(path, reason);
}

} // namespace

void SetKissLogWriteFunction(KissLogWriteFunction write)
{
    writeBytes = write ? write : WriteToFile;
}

QString SafeFileName(const QString &name)
{
    if (name == u"." || name == u"..")
        return QStringLiteral("_");
    QString safe = name;
    for (QChar &c : safe) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || UnsafeChars.contains(c))
            c = u'_';
    }
    return safe;
}

QString KissLogDirectory(const QString &filePath, const QString &satName)
{
    if (satName.isEmpty())
        return filePath;
    return JoinPath(filePath, SafeFileName(satName));
}

QString KissLogPath(const QString &filePath, const QString &satName, const QString &myCall,
                    const QString &timestampText)
{
    // Frames of no known satellite still go to a file that says so.
    const QString satPart = satName.isEmpty() ? QStringLiteral("unknown") : SafeFileName(satName.toLower());
    const QString fileName = timestampText.left(10) + u'_' + SafeFileName(myCall.toLower()) + u'_' + satPart
        + QStringLiteral(".kss");
    return JoinPath(KissLogDirectory(filePath, satName), fileName);
}

QByteArray TimestampFrame(quint64 unixMs)
{
    QByteArray frame;
    frame.reserve(2 + 16 + 1);
    frame += Kiss::Fend;
    frame += char(0x09);
    for (int shift = 56; shift >= 0; shift -= 8)
        AppendStuffed(frame, char((unixMs >> shift) & 0xFF));
    frame += Kiss::Fend;
    return frame;
}

KissLogWrite AppendToKissLog(const QString &filePath, const QString &satName, const QString &myCall,
                             const QByteArray &rxData, const QDateTime &arrival)
{
    // One time for both the file's date and the record's time, so that a record can never land in
    // the other day's file.
    KissLogWrite result;
    result.path = KissLogPath(filePath, satName, myCall, TimestampTextOf(arrival));
    result.error = EnsureLogDirectory(filePath, satName);
    if (result.error.isEmpty())
        result.error = WriteRecord(result.path, TimestampFrame(arrival.toMSecsSinceEpoch()) + rxData);
    return result;
}
