/*
 * Wraps a QTemporaryDir, deleted with the object, and reads and writes files by names relative to
 * it.
 */
#include "tempstation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

TempStation::TempStation() = default;

QString TempStation::path() const
{
    return dir_.path();
}

QString TempStation::file(const QString &name) const
{
    return dir_.filePath(name);
}

void TempStation::write(const QString &name, const QByteArray &content) const
{
    const QString full = file(name);
    // mkpath lets a name such as "a/b/sets.tle" land in folders that do not exist yet.
    QDir().mkpath(QFileInfo(full).absolutePath());
    QFile f(full);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(content);
}

QByteArray TempStation::read(const QString &name) const
{
    QFile f(file(name));
    // A file that cannot be opened reads as empty.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool TempStation::exists(const QString &name) const
{
    return QFileInfo::exists(file(name));
}
