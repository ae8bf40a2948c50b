/*
 * Reads and writes whole files, turning every failure into one "path: reason" text.
 */
#include "common/files.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

QString ErrorText(const QString &path, const QString &reason)
{
    return path + QStringLiteral(": ") + reason;
}

} // namespace

FileRead ReadWholeFile(const QString &path)
{
    FileRead read;
    const QFileInfo info(path);
    // An empty path counts as missing, like a path that does not exist.
    if (path.isEmpty() || !info.exists()) {
        read.missing = true;
        read.error = ErrorText(path, QStringLiteral("no such file"));
        return read;
    }
    if (info.isDir()) {
        read.error = ErrorText(path, QStringLiteral("is a directory"));
        return read;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        read.error = ErrorText(path, file.errorString());
        return read;
    }
    read.bytes = file.readAll();
    // A read error after opening is reported, and bytes keeps what readAll returned.
    if (file.error() != QFileDevice::NoError)
        read.error = ErrorText(path, file.errorString());
    return read;
}

QString WriteWholeFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    // Without commit() QSaveFile discards its temporary file, so a failed open, short write or
    // commit leaves the old file intact.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return ErrorText(path, file.errorString());
    return {};
}
