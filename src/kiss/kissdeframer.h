#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>

// What one read of the KISS byte stream gave: the frames it completed and lines for the event log.
struct DeframedBytes {
    QList<QByteArray> frames;
    QStringList notices;
};

// Splits a KISS byte stream at FEND and puts frames back together across reads, because TCP
// keeps no message boundaries. Each frame comes out exactly as received: FEND, at least one byte,
// FEND. The FEND that closes one frame also opens the next; runs of FEND are only delimiters;
// bytes before the first FEND belong to no frame and are dropped.
class KissDeframer {
public:
    // A frame that grows past this many bytes without its closing FEND is dropped, so that a stream
    // of garbage cannot eat memory.
    static constexpr qsizetype MaxFrameBytes = 64 * 1024;

    DeframedBytes feed(const QByteArray &bytes);

    // Forgets a partial frame (the connection closed or is made again); the event-log line says
    // how many bytes were dropped, or is empty when nothing was pending.
    QString reset();

private:
    enum class Mode { BeforeFirstFend, InFrame, SkippingOversized };

    void takeFrameBytes(const QByteArray &bytes, qsizetype from, qsizetype to, DeframedBytes &out);
    void closeFrame(DeframedBytes &out);

    Mode mode_ = Mode::BeforeFirstFend;
    QByteArray pending_; // the opening FEND and the bytes after it, while in a frame
};
