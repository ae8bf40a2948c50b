/*
 * Takes one received KISS frame through counting, the frame pane, the KISS log, address decoding,
 * the frame list and, when allowed, the upload queue. The clock is read once per frame, so every
 * text and file name of that frame uses the same UTC arrival time. take updates the shared
 * ProgramState counters and returns a TakenFrame record, while the pane, list and event-log text
 * leave through signals. writeKissLog keeps the last error, when it was last told and a failure
 * count across calls, so repeated log failures are told sparingly.
 */
#include "station/frameintake.h"

#include "station/programstate.h"
#include "station/uploadidentity.h"
#include "kiss/ax25header.h"
#include "kiss/framedisplay.h"
#include "kiss/kissframe.h"
#include "kiss/kisslog.h"
#include "timeutil/timestamps.h"
#include "upload/requestbody.h"
#include "upload/uploadpipeline.h"

namespace {

// A track that was not computed says nothing: the satellite counts as not visible.
bool IsAboveHorizon(const TrackState &track)
{
    // Strictly above zero, while IsNotBelowHorizon accepts zero: at exactly 0° with holding back
    // on, a frame is kept out of the log yet can still be queued for upload.
    return track.Computed && track.SatElevation > 0;
}

bool IsNotBelowHorizon(const TrackState &track)
{
    return track.Computed && track.SatElevation >= 0;
}

} // namespace

FrameIntake::FrameIntake(ProgramState &state, const Clock &clock, UploadPipeline &uploads, QObject *parent)
    : QObject(parent), state_(state), clock_(clock), uploads_(uploads)
{
}

FrameOutcome FrameIntake::take(const QByteArray &rxData)
{
    ProgramState &s = state_;
    const OperatorSwitches &switches = s.switches;
    FrameOutcome out;
    TakenFrame &frame = out.frame;
    // Converted to UTC so the stamp and the day file named from it follow UTC days.
    frame.arrivalUtc = clock_.now().toUTC();
    frame.bytes = rxData.size();
    const QString stamp = TimestampTextOf(frame.arrivalUtc);

    s.Packets += 1;
    s.TotalBytes += rxData.size();
    s.LastRxSize = rxData.size();
    // Set from the arrival stamp first; writeKissLog replaces it with the path it really wrote,
    // and held-back frames keep this one.
    s.KissLogPath = KissLogPath(s.config.FilePath, s.satellite.SatName, s.config.MyCall, stamp);

    // With holding back off the track is ignored (Plain); with it on, an uncomputed or
    // not-above-horizon track gives HeldBack.
    const DisplayCase displayCase = !switches.holdBackBelowHorizon ? DisplayCase::Plain
        : IsAboveHorizon(s.track)                                   ? DisplayCase::Visible
                                                                    : DisplayCase::HeldBack;
    for (const ColouredText &piece :
         FrameBlock(displayCase, HexDumpOf(rxData), s.Packets, switches.suppressFrameDump, stamp))
        emit framePaneAppended(piece.text, piece.colour);
    // A held-back frame is only counted in FramesHeldBack and never written, so frame.logged keeps
    // its default.
    frame.heldBack = displayCase == DisplayCase::HeldBack;
    if (frame.heldBack)
        s.FramesHeldBack += 1;
    else
        frame.logged = writeKissLog(rxData, frame.arrivalUtc);

    // Only a fully decoded header changes SourceCall and DestCall; otherwise the previous frame's
    // calls stay in the state and the frame's own fields stay default.
    const Ax25Header header = DecodeAx25Header(rxData);
    if (header.kind == Ax25Header::Kind::Decoded) {
        s.SourceCall = header.source;
        s.DestCall = header.dest;
        frame.source = header.source;
        frame.dest = header.dest;
    }

    // The length in the list line is hex characters halved, so bytes, padded to three digits: a
    // 5-byte frame shows "005".
    frame.frameHex = FrameHexOf(KissUnescape(rxData));
    s.RxPackets += 1;
    s.LastRxTime = stamp.mid(11, 8);
    emit frameListAdded(stamp + QStringLiteral(" | len: ")
                        + QStringLiteral("%1").arg(frame.frameHex.size() / 2, 3, 10, QLatin1Char('0'))
                        + QStringLiteral(" | ") + ShortenedHex(frame.frameHex, 2));

    // Only data frames with a frame inside go to the telemetry server; the horizon itself counts
    // as visible here.
    const bool uploadable = IsKissDataFrame(rxData) && !frame.frameHex.isEmpty();
    // With holding back off only uploadAllowed and uploadable matter; with it on, the track must
    // also be computed and at or above 0°.
    if (switches.uploadAllowed && (!switches.holdBackBelowHorizon || IsNotBelowHorizon(s.track)) && uploadable) {
        enqueueUpload(frame.frameHex, stamp);
        frame.queued = true;
    }
    return out;
}

// Appends the record; returns whether it was written.
bool FrameIntake::writeKissLog(const QByteArray &rxData, const QDateTime &arrival)
{
    ProgramState &s = state_;
    const KissLogWrite write = AppendToKissLog(s.config.FilePath, s.satellite.SatName, s.config.MyCall, rxData, arrival);
    s.KissLogPath = write.path;
    const bool written = write.error.isEmpty();
    if (written) {
        s.FramesLogged += 1;
    } else {
        unloggedFrames_ += 1;
        // Told when the error text differs from the last write's, has never been told, or 60 s of
        // arrival time have passed. Failures at 10:00:00, :20, :40 and 10:01:00 are told at the
        // first (count 1) and the last (count 4), since the count is never reset.
        if (write.error != lastLogWriteError_ || !lastLogErrorTold_.isValid() || lastLogErrorTold_.secsTo(arrival) >= 60) {
            emit eventLogEntry(TimestampTextOf(arrival)
                               + QStringLiteral(": KISS log not written: %1; frames not logged so far: %2")
                                     .arg(write.error)
                                     .arg(unloggedFrames_));
            lastLogErrorTold_ = arrival;
        }
    }
    // Also stored when the write succeeds, as an empty text, so the first failure after a success
    // counts as changed and is told at once.
    lastLogWriteError_ = write.error;
    return written;
}

void FrameIntake::enqueueUpload(const QString &frameHex, const QString &timestampText)
{
    const ProgramState &s = state_;
    const UploadIdentity identity = UploadIdentityOf(s.config);
    const UploadFields fields{s.satellite.NoradId, identity.source, identity.longitude, identity.latitude, frameHex};
    const QString body = BuildRequestBody(fields, IsoTimestampOf(timestampText));
    // A very long frame is shown shortened; the queue and the server get it whole.
    const QString shownFrame = ShortenedHex(frameHex, 2);
    // The hex is replaced only when shortening changed its length; the queued body below is always
    // the unshortened one.
    emit eventLogEntry(timestampText + QStringLiteral(": ")
                       + (shownFrame.size() == frameHex.size() ? body : QString(body).replace(frameHex, shownFrame)));
    uploads_.enqueue(body);
}
