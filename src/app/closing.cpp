// Closing: empty log files go, the connection and the soundmodem end, and with nothing queued the
// window position is written back into conf.ini.
#include "app/station.h"

#include "kiss/kissclient.h"
#include "kiss/kisslog.h"
#include "app/programstate.h"
#include "kiss/soundmodem.h"
#include "app/windowposition.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTimer>

CloseDecision Station::requestClose()
{
    cleanLogDirectory();
    if (kiss_->state() != 0)
        kiss_->close();
    soundmodem_->end();
    emit changed();
    if (state_->uploadQueue.count() > 0)
        return CloseDecision::Ask;
    kiss_->close();
    emit closeOtherWindows();
    saveWindowPosition();
    return CloseDecision::Close;
}

void Station::finalCleanUp()
{
    timer2_->stop();
    timer3_->stop();
    cleanLogDirectory();
    if (kiss_->state() != 0)
        kiss_->close();
    soundmodem_->end();
}

// Every zero-length file of the satellite's log directory goes, whatever its name; subdirectories
// and files that cannot be deleted stay.
void Station::cleanLogDirectory()
{
    const ProgramState &s = *state_;
    const QDir dir(KissLogDirectory(s.config.FilePath, s.satellite.SatName));
    const QFileInfoList entries =
        dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        if (entry.size() == 0)
            QFile::remove(entry.absoluteFilePath());
    }
}

// conf.ini is replaced in one step, so a failure on the way leaves the old file as it was. Without a
// window there is no position to write.
void Station::saveWindowPosition()
{
    if (!windowLeft_ || !windowTop_)
        return;
    const QString path = state_->config.ConfPath;
    QFile current(path);
    if (!current.open(QIODevice::ReadOnly)) {
        addTimestampedEventLog(QStringLiteral("window position not saved: %1: %2").arg(path, current.errorString()));
        return;
    }
    const QByteArray rewritten = RewriteWindowPosition(current.readAll(), *windowLeft_, *windowTop_);
    current.close();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(rewritten) != rewritten.size() || !file.commit())
        addTimestampedEventLog(QStringLiteral("window position not saved: %1: %2").arg(path, file.errorString()));
}
