#include "station/selection.h"

#include "station/programstate.h"
#include "station/stationlogging.h"
#include "common/files.h"
#include "common/text.h"
#include "kiss/kisslink.h"
#include "track/elementselect.h"
#include "upload/reportendpoints.h"
#include "upload/uploadpipeline.h"

Selection::Selection(ProgramState &state, KissLink &link, UploadPipeline &uploads, Effects effects,
                     QObject *parent)
    : QObject(parent), state_(state), link_(link), uploads_(uploads), effects_(std::move(effects))
{
}

void Selection::request(const QString &name, SelectionOrigin origin)
{
    state_.satellites.selected = name;
    effects_.nameChosen();
    if (running_) {
        waiting_ = Request{name, origin};
        return;
    }
    run(Request{name, origin});
}

void Selection::run(const Request &request)
{
    running_ = true;
    qCDebug(lcStation) << "selecting" << request.name;
    takeSatellite(request.name);
    settleUploadSwitch(request.origin);
    effects_.receptionCleared();
    if (ReportUrlMissing(state_.satellite.NoradId, uploads_.reportUrls()))
        effects_.log(ReportUrlMissingLogText(state_.satellite.NoradId));
    const std::optional<SoundmodemPlan> plan =
        state_.switches.startSoundmodem ? soundmodemSwitch() : std::nullopt;
    if (plan)
        link_.switchSoundmodem(*plan, [this] { afterRun(); });
    else
        afterRun();
}

void Selection::afterRun()
{
    emit ran();
    running_ = false;
    if (waiting_) {
        const Request next = *waiting_;
        waiting_.reset();
        run(next);
        return;
    }
    tellIfNotForwarded();
    emit finished();
}

// A name the element sets do not hold keeps the satellite of before.
void Selection::takeSatellite(const QString &name)
{
    SelectedSatellite &satellite = state_.satellite;
    if (const auto chosen = SelectElementSet(state_.elementTable, EightBitString(name))) {
        satellite.SatName = EightBitText(chosen->SatName);
        satellite.NoradId = EightBitText(chosen->NoradId);
        satellite.CurrentElements = chosen->CurrentElements;
    }
    uploads_.setSelectedNorad(satellite.NoradId);
    // Frames arriving before the next tick are judged by where this satellite stands, not the last one.
    effects_.satelliteTaken();
}

// A selection clears "allow data transfer" unless the station ticks it after every selection or
// pass following keeps it as it stands; settled before the soundmodem switch, so that frames from
// the new soundmodem are never judged by a switch about to change.
void Selection::settleUploadSwitch(SelectionOrigin origin)
{
    bool &allowed = state_.switches.uploadAllowed;
    allowed = uploadAfterEverySelection_ || (origin == SelectionOrigin::PassFollowing && allowed);
    effects_.switchesChanged();
}

// The catalogue's line for the satellite: a soundmodem switch when there is one, else the remote
// goes (the soundmodem of before keeps running).
std::optional<SoundmodemPlan> Selection::soundmodemSwitch()
{
    const FileRead catalogue = ReadWholeFile(state_.config.SatAppPath);
    if (!catalogue.ok() && !catalogue.missing)
        effects_.log(QStringLiteral("catalogue not read: ") + catalogue.error);
    const std::optional<QStringList> line =
        catalogue.ok() ? FindCatalogueLine(catalogue.bytes, state_.satellite.SatName) : std::nullopt;
    state_.satellite.SatAppFields = line.value_or(QStringList());
    if (!line) {
        useConfiguredRemote();
        return std::nullopt;
    }
    effects_.changed();
    // The client goes to the catalogue's host and port, the ones the connection line shows.
    return SoundmodemPlanOf(*line, state_.config.StationDir);
}

// A satellite the catalogue does not name is heard on the KISS port of conf.ini; said once per satellite.
void Selection::useConfiguredRemote()
{
    const SettingsFromFile &conf = state_.confFile;
    link_.fallBackTo(conf.TcpServer.value_or(QString()), conf.TcpPort);
    const QString name = state_.satellite.SatName;
    if (toldWithoutCatalogue_.contains(name))
        return;
    toldWithoutCatalogue_.insert(name);
    effects_.log(QStringLiteral("%1 has no line in sat_app.ini: no soundmodem is started, frames are taken "
                                "from TCP_SERVER:TCP_PORT of conf.ini (%2:%3)")
                     .arg(name.isEmpty() ? QStringLiteral("no satellite") : name, link_.host(), link_.portText()));
}

// A station with a server that forwards nothing says so, once the selection has settled the switch;
// not while no satellite lets a frame be logged at all (the intake says that).
void Selection::tellIfNotForwarded()
{
    const bool nothingLogged = state_.switches.holdBackBelowHorizon && !state_.track.Computed;
    if (!uploads_.serverUrl().isEmpty() && !state_.switches.uploadAllowed && !nothingLogged)
        effects_.log(QStringLiteral("frames are logged, not forwarded: allow data transfer is off"));
}
