/*
 * Guards a station directory with a QLockFile whose name is set in the header. The directory is
 * made absolute first, so the lock path and every message name the same place. take() tries once
 * without waiting and turns QLockFile's error into an outcome with a message for the operator.
 */
#include "station/stationlock.h"

#include <QDir>

StationLock::StationLock(const QString &stationDir)
    : stationDir_(QDir(stationDir).absolutePath()),
      path_(QDir(stationDir_).filePath(QLatin1String(FileName))),
      file_(path_)
{
    // A program may run for months: only a lock whose process has ended counts as stale, never one
    // that is merely old.
    file_.setStaleLockTime(0);
}

StationLock::Result StationLock::take()
{
    // A repeated take() while this program holds the lock returns Held at once; tryLock(0) never
    // waits for another holder.
    if (file_.isLocked() || file_.tryLock(0))
        return {Outcome::Held, {}};
    // NoError and UnknownError fall through to the generic message below.
    switch (file_.error()) {
    case QLockFile::LockFailedError:
        return {Outcome::HeldByAnother, holderText()};
    case QLockFile::PermissionError:
        return {Outcome::NotPossible, QStringLiteral("cannot write the lock file %1: permission denied")
                                          .arg(QDir::toNativeSeparators(path_))};
    case QLockFile::NoError:
    case QLockFile::UnknownError:
        break;
    }
    return {Outcome::NotPossible, QStringLiteral("cannot write the lock file %1").arg(QDir::toNativeSeparators(path_))};
}

QString StationLock::holderText() const
{
    qint64 pid = 0;
    QString host;
    QString program;
    const QString dir = QDir::toNativeSeparators(stationDir_);
    const QString file = QDir::toNativeSeparators(path_);
    // Without readable lock information only the directory and file are named; an empty program or
    // host is replaced by generic words.
    if (!file_.getLockInfo(&pid, &host, &program))
        return QStringLiteral("the station directory %1 is in use by another program (lock file %2)").arg(dir, file);
    return QStringLiteral("the station directory %1 is in use by %2, process %3 on %4 (lock file %5)")
        .arg(dir, program.isEmpty() ? QStringLiteral("another program") : program)
        .arg(pid)
        .arg(host.isEmpty() ? QStringLiteral("this computer") : host, file);
}
