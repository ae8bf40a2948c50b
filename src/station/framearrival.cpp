// Frame intake: every KISS frame is counted, shown, logged, decoded, listed and maybe queued.
#include "station/station.h"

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
    return track.Computed && track.SatElevation > 0;
}

bool IsNotBelowHorizon(const TrackState &track)
{
    return track.Computed && track.SatElevation >= 0;
}

} // namespace

void Station::onFrame(const QByteArray &rxData)
{
    ProgramState &s = *state_;
    const OperatorSwitches &switches = s.switches;
    s.RxData = rxData;
    s.Packets += 1;
    s.TotalBytes += rxData.size();
    const QString hexDump = HexDumpOf(rxData);
    s.KissLogPath = KissLogPath(s.config.FilePath, s.satellite.SatName, s.config.MyCall,
                                TimestampText(clock_));

    const DisplayCase displayCase = !switches.holdBackBelowHorizon ? DisplayCase::Plain
        : IsAboveHorizon(s.track)                                   ? DisplayCase::Visible
                                                                    : DisplayCase::HeldBack;
    for (const ColouredText &piece :
         FrameBlock(displayCase, hexDump, s.Packets, switches.suppressFrameDump, TimestampText(clock_)))
        emit framePaneAppended(piece.text, piece.colour);
    if (displayCase != DisplayCase::HeldBack)
        writeKissLog(displayCase == DisplayCase::Plain);

    decodeHeader();
    UnshownLabels &unshown = display_.unshown;
    display_.Label3 = s.KissLogPath;
    unshown.Label4 = QStringLiteral("Total Bytes: ") + QString::number(s.TotalBytes);
    unshown.Label13 = QStringLiteral("Packets: ") + QString::number(s.Packets);
    unshown.Label14 = QStringLiteral("Packet Size: ") + QString::number(rxData.size()) + QStringLiteral(" byte");
    refreshFileStatus();

    s.KissFrame = KissUnescape(rxData);
    s.FrameHex = FrameHexOf(s.KissFrame);
    s.RxPackets += 1;
    s.LastRxTime = TimestampText(clock_).mid(11, 8);
    addFrameListLine(TimestampText(clock_) + QStringLiteral(" | len: ")
                     + QStringLiteral("%1").arg(s.FrameHex.size() / 2, 3, 10, QLatin1Char('0'))
                     + QStringLiteral(" | ") + ShortenedHex(s.FrameHex, 2));

    // Only data frames with a frame inside go to the telemetry server; the horizon itself counts
    // as visible here.
    const bool uploadable = IsKissDataFrame(rxData) && !s.FrameHex.isEmpty();
    if (switches.uploadAllowed && (!switches.holdBackBelowHorizon || IsNotBelowHorizon(s.track)) && uploadable)
        enqueueUpload();
    refreshStatusLine();
    updateChart();
    emit changed();
}

// Appends the record. A failure is told when it first happens or changes, and while it lasts at
// most once a minute, with the number of frames not logged so far.
void Station::writeKissLog(bool plainCase)
{
    ProgramState &s = *state_;
    const KissLogWrite write =
        AppendToKissLog(s.config.FilePath, s.satellite.SatName, s.config.MyCall, s.RxData, clock_);
    s.KissLogPath = write.path;
    if (write.error.isEmpty())
        s.FramesLogged += 1;
    if (!write.error.isEmpty()) {
        unloggedFrames_ += 1;
        const QDateTime now = UtcNow(clock_);
        if (write.error != lastLogWriteError_ || !lastLogErrorTold_.isValid()
            || lastLogErrorTold_.secsTo(now) >= 60) {
            addTimestampedEventLog(QStringLiteral("KISS log not written: %1; frames not logged so far: %2")
                                       .arg(write.error)
                                       .arg(unloggedFrames_));
            lastLogErrorTold_ = now;
        }
    }
    lastLogWriteError_ = write.error;
    if (plainCase)
        display_.unshown.Label15 = QString::number(s.RxData.size()) + QStringLiteral(" bytes has been added to ")
            + s.KissLogPath;
}

void Station::decodeHeader()
{
    ProgramState &s = *state_;
    const Ax25Header header = DecodeAx25Header(s.RxData);
    if (header.kind == Ax25Header::Kind::Decoded) {
        s.SourceCall = header.source;
        s.DestCall = header.dest;
    }
    if (const auto addressLine = AddressLineOf(header))
        display_.unshown.Label1 = *addressLine;
}

void Station::enqueueUpload()
{
    ProgramState &s = *state_;
    const UploadIdentity identity = UploadIdentityOf(s.config);
    const UploadFields fields{s.satellite.NoradId, identity.source, identity.longitude, identity.latitude, s.FrameHex};
    s.RequestBody = BuildRequestBody(fields, IsoTimestampOf(TimestampText(clock_)));
    // A very long frame is shown shortened; the queue and the server get it whole.
    const QString shownFrame = ShortenedHex(s.FrameHex, 2);
    addTimestampedEventLog(shownFrame.size() == s.FrameHex.size()
                               ? s.RequestBody
                               : QString(s.RequestBody).replace(s.FrameHex, shownFrame));
    uploads_->enqueue(s.RequestBody);
}
