#pragma once

#include "station/displaymodel.h"
#include "station/stationview.h"

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QString>

#include <optional>

class Clock;
class UploadPipeline;
struct ProgramState;

// What the station shows of a frame the intake took.
struct FrameOutcome {
    TakenFrame frame;
};

// The road of one received frame. Each frame gets one arrival time, taken as the intake takes it
// from the KISS link; the frame pane, the frame list, the day file and its record, the request body
// and the event log all use that time, so at midnight a frame's record lands in the file of its own
// day. Counts it, shows it, appends it to the KISS log unless it is held back, decodes its
// addresses and queues it for upload when the operator allows it. A failing log write is told when
// it first happens or changes, and while it lasts at most once a minute with the count so far.
class FrameIntake : public QObject {
    Q_OBJECT

public:
    FrameIntake(ProgramState &state, const Clock &clock, UploadPipeline &uploads, QObject *parent = nullptr);

    FrameOutcome take(const QByteArray &rxData);

signals:
    void framePaneAppended(const QString &text, Rgb colour);
    void frameListAdded(const QString &line);
    void eventLogEntry(const QString &entry); // a whole event-log entry, stamped with the arrival time

private:
    bool writeKissLog(const QByteArray &rxData, const QDateTime &arrival);
    void enqueueUpload(const QString &frameHex, const QString &timestampText);

    ProgramState &state_;
    const Clock &clock_;
    UploadPipeline &uploads_;
    QString lastLogWriteError_;
    QDateTime lastLogErrorTold_; // when a failing log write was last told
    qint64 unloggedFrames_ = 0;
};
