/*
 * Turns TCP reads into whole KISS frames. feed() scans each read for FEND and passes the bytes
 * before it to takeFrameBytes() while a frame is open. At each FEND, closeFrame() ends the open
 * frame and pending_ restarts with a fresh FEND. mode_ and pending_ carry a partial frame from one
 * feed() to the next, and reset() clears both.
 */
#include "kiss/kissdeframer.h"

#include "kiss/kissframe.h"

namespace {

const QByteArray OpeningFend(1, Kiss::Fend);

} // namespace

DeframedBytes KissDeframer::feed(const QByteArray &bytes)
{
    DeframedBytes out;
    qsizetype pos = 0;
    while (pos < bytes.size()) {
        const qsizetype fend = bytes.indexOf(Kiss::Fend, pos);
        // Without a further FEND, the rest of the read belongs to the open frame.
        const qsizetype end = fend < 0 ? bytes.size() : fend;
        if (mode_ == Mode::InFrame)
            takeFrameBytes(bytes, pos, end, out);
        if (fend < 0)
            break;
        if (mode_ == Mode::InFrame)
            closeFrame(out);
        // Every FEND reopens a frame, also after SkippingOversized, so an oversized frame costs
        // only bytes up to its next FEND.
        mode_ = Mode::InFrame;
        pending_ = OpeningFend;
        pos = fend + 1;
    }
    return out;
}

void KissDeframer::takeFrameBytes(const QByteArray &bytes, qsizetype from, qsizetype to,
                                  DeframedBytes &out)
{
    // Room is left for the closing FEND.
    const qsizetype room = MaxFrameBytes - 1 - pending_.size();
    if (to - from <= room) {
        pending_.append(bytes.constData() + from, to - from);
        return;
    }
    out.notices << QStringLiteral("KISS frame dropped: more than %1 bytes without a closing FEND")
                       .arg(MaxFrameBytes);
    pending_.clear();
    mode_ = Mode::SkippingOversized;
}

void KissDeframer::closeFrame(DeframedBytes &out)
{
    // A lone FEND, as in a run of FENDs, emits nothing.
    if (pending_.size() > 1) {
        pending_ += Kiss::Fend;
        out.frames << std::move(pending_);
    }
}

QString KissDeframer::reset()
{
    const qsizetype dropped = mode_ == Mode::InFrame && pending_.size() > 1 ? pending_.size() : 0;
    mode_ = Mode::BeforeFirstFend;
    pending_.clear();
    if (dropped == 0)
        return QString();
    return QStringLiteral("Partial KISS frame dropped: %1 bytes without a closing FEND").arg(dropped);
}
