// Closing: empty log files go, the connection and the soundmodem end, the antenna parks, and with
// nothing queued the window position is written back into conf.ini. The window asks the operator about queued
// requests; without a window they get a few seconds to go out.
#include "station/station.h"

#include "station/programstate.h"
#include "equipment/stationequipment.h"
#include "station/windowposition.h"
#include "common/files.h"
#include "kiss/kisslink.h"
#include "kiss/kisslog.h"
#include "upload/uploadpipeline.h"

#include <QDir>
#include <QFile>

CloseDecision Station::requestClose()
{
    cleanLogDirectory();
    link_->shutDown();
    emit changed();
    if (uploads_->queued() > 0)
        return CloseDecision::Ask;
    emit closeOtherWindows();
    saveWindowPosition();
    return CloseDecision::Close;
}

void Station::closeUnattended()
{
    if (closingUnattended_) {
        finishUnattendedClose();
        return;
    }
    closingUnattended_ = true;
    // Without a server, or with uploads held, nothing could go out while waiting.
    if (requestClose() == CloseDecision::Close || uploads_->serverUrl().isEmpty() || !uploads_->heldBecause().isEmpty()) {
        finishUnattendedClose();
        return;
    }
    // Nothing new is taken while the queue drains.
    setKeepConnected(false);
    drainElapsedMs_ = 0;
    drainTimer_.start();
}

void Station::drainTick()
{
    drainElapsedMs_ += drainTimer_.interval();
    if (uploads_->queued() == 0 || drainElapsedMs_ >= DrainTimeoutMs)
        finishUnattendedClose();
}

// `closed` follows once the clean-up has finished; a request while it runs changes nothing.
void Station::finishUnattendedClose()
{
    drainTimer_.stop();
    if (finishingUnattendedClose_)
        return;
    finishingUnattendedClose_ = true;
    const int unsent = uploads_->queued();
    connect(this, &Station::cleanedUp, this, [this, unsent] { emit closed(unsent); }, Qt::SingleShotConnection);
    finalCleanUp();
}

void Station::finalCleanUp()
{
    uploads_->tellUntoldDrops();
    uploads_->stop();
    trackTimer_.stop();
    cleanLogDirectory();
    equipment_->close();
    link_->shutDown([this] { emit cleanedUp(); });
}

// Every zero-length regular file of the selected satellite's own log directory goes, whatever its
// name. Without a satellite that directory would be the log root, often the station directory with
// conf.ini in it, so nothing is cleaned then; links (even dangling ones), subdirectories and files
// that cannot be deleted stay.
void Station::cleanLogDirectory()
{
    const ProgramState &s = *state_;
    if (s.satellite.SatName.isEmpty())
        return;
    const QDir dir(KissLogDirectory(s.config.FilePath, s.satellite.SatName));
    const QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System
                                                    | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QFileInfo &entry : entries) {
        if (entry.isFile() && !entry.isSymLink() && entry.size() == 0)
            QFile::remove(entry.absoluteFilePath());
    }
}

// conf.ini is replaced in one step, so a failure on the way leaves the old file as it was. Without a
// window there is no position to write.
void Station::saveWindowPosition()
{
    if (!windowLeft_ || !windowTop_)
        return;
    const FileRead current = ReadWholeFile(state_->config.ConfPath);
    QString error = current.error;
    if (current.ok())
        error = WriteWholeFile(state_->config.ConfPath,
                               RewriteWindowPosition(current.bytes, *windowLeft_, *windowTop_));
    if (!error.isEmpty())
        addTimestampedEventLog(QStringLiteral("window position not saved: ") + error);
}
