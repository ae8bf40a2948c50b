// The start-up sequence: conf.ini, element sets, the first selection, the KISS connection, the chart.
#include "station/station.h"

#include "station/programstate.h"
#include "station/selection.h"
#include "station/startupnotes.h"
#include "station/stationconfig.h"
#include "station/stationdir.h"
#include "equipment/stationequipment.h"
#include "station/uploadidentity.h"
#include "station/uploadsettings.h"
#include "station/version.h"
#include "common/files.h"
#include "common/text.h"
#include "kiss/kisslink.h"
#include "omm/elementtext.h"
#include "timeutil/clock.h"
#include "track/elementreader.h"
#include "track/elementselect.h"
#include "upload/uploadpipeline.h"

#include <QDir>

namespace {

// One line per set the reader skipped, and one when the table was full.
QStringList ElementReadProblems(const ElementReadResult &result, const QString &path)
{
    QStringList lines;
    for (const SkippedElementSet &skipped : result.Skipped)
        lines << path + QStringLiteral(" ") + EightBitText(SkippedSetText(skipped));
    // Either place number being set means reading stopped when the table was full; PlaceText says
    // where in the file that happened.
    if (result.FirstIgnoredLine > 0 || result.FirstIgnoredRecord > 0)
        lines << QStringLiteral("%1: only the first %2 element sets were read; %3 and the rest of the file were ignored")
                     .arg(path)
                     .arg(result.SetsRead)
                     .arg(QString::fromStdString(PlaceText(result.FirstIgnoredLine, result.FirstIgnoredRecord)));
    return lines;
}

// The list shows the names sorted, letter case aside.
QStringList SortedNames(QStringList names)
{
    // The comparison ignores case, and ties fall back to a case-sensitive order, so "AO-7" comes
    // before "ao-7" and both come before "FO-29"; stable_sort keeps exact duplicates in file
    // order.
    std::stable_sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        const int folded = a.compare(b, Qt::CaseInsensitive);
        return folded != 0 ? folded < 0 : a < b;
    });
    return names;
}

} // namespace

// Returns false only when conf.ini is missing, and in that case nothing has been started.
// Otherwise the start-up runs as far as the first selection, and continueStartUp finishes it once
// that selection has ended.
bool Station::startUp()
{
    ProgramState &s = *state_;
    state_->RxPackets = 0;
    uploads_->resetCounters();
    // The default log root comes from the option or the program directory; a FILE_PATH in conf.ini
    // replaces it in applySettings.
    s.config.FilePath = (options_.defaultLogDir.isEmpty() ? programDir_ : options_.defaultLogDir) + QDir::separator();
    s.config.ConfPath = confPath();
    s.config.SatAppPath = QDir(programDir_).filePath(QStringLiteral("sat_app.ini"));
    s.config.StationDir = programDir_;
    const FileRead conf = ReadWholeFile(s.config.ConfPath);
    if (conf.missing)
        return false;

    uploads_->start();
    trackTimer_.start();
    // A conf.ini that exists but cannot be read still goes on, with its error logged and its bytes
    // handed to applySettings.
    if (!conf.ok())
        addTimestampedEventLog(QStringLiteral("conf.ini not read, running on defaults: ") + conf.error);
    applySettings(conf.bytes);
    uploads_->keepQueueIn(programDir_);
    // Checked after applySettings, so the call sign and position judged are those of conf.ini.
    checkUploadIdentity();
    // Read before the first request, which asks for the name readElementSets picked.
    readElementSets();
    // The single-shot connection runs continueStartUp only for the first finished signal, so later
    // selections do not repeat the start-up.
    connect(selection_, &Selection::finished, this, &Station::continueStartUp, Qt::SingleShotConnection);
    selection_->request(s.satellites.selected);
    return true;
}

void Station::applySettings(const QByteArray &confContent)
{
    // Each optional key below only overrides the value in use when conf.ini holds it.
    state_->confFile = ReadStationConfig(confContent);
    const SettingsFromFile &settings = state_->confFile;
    for (const QString &problem : settings.problems)
        addTimestampedEventLog(problem);
    SettingsInUse &c = state_->config;
    // A relative FILE_PATH is joined to the program directory.
    if (settings.FilePath)
        c.FilePath = QDir::isAbsolutePath(*settings.FilePath)
            ? *settings.FilePath
            : programDir_ + QDir::separator() + *settings.FilePath;
    if (settings.ServerUrl) {
        uploads_->setServerUrl(*settings.ServerUrl);
        display_.Form1Caption = QStringLiteral("Tellwick+ (Quillon) Ver. ") + TellwickVersion
            + QStringLiteral(" -> ") + *settings.ServerUrl;
    }
    // A host or port given alone is combined with the link's current other value; a port of 0
    // counts as absent.
    if (settings.TcpServer || settings.TcpPort) {
        link_->setRemote(settings.TcpServer.value_or(link_->host()),
                         settings.TcpPort ? settings.TcpPort : link_->port());
        display_.Label2 = u'[' + link_->remote() + u']';
    }
    if (settings.TleFilePath)
        c.TleFilePath = StationFilePath(programDir_, *settings.TleFilePath);
    if (settings.MyCall) {
        c.MyCall = *settings.MyCall;
        display_.Frame3Caption = QStringLiteral("Satellite at QTH of ") + c.MyCall.toUpper();
    }
    TakePosition(settings, c);
    c.QthHeight = settings.QthHeight;
    c.OrbitModel = settings.OrbitModel;
    // The switch only changes when the key is present, and mirrorSwitches puts it on the display.
    if (settings.SoundmodemAuto) {
        state_->switches.startSoundmodem = *settings.SoundmodemAuto;
        mirrorSwitches();
    }
    display_.WindowLeft = settings.WindowLeft;
    display_.WindowTop = settings.WindowTop;
    if (settings.AllowUpload)
        selection_->allowUploadAfterEverySelection();
    ApplyUploadSettings(settings, *uploads_);
}

// A call sign or position that no server takes holds the uploads (named here); a good one mends
// the requests queued while it was at fault, those on disk as the queue reads them back.
void Station::checkUploadIdentity()
{
    const QStringList problems = UploadIdentityProblems(state_->config);
    for (const QString &problem : problems) {
        addTimestampedEventLog(problem);
        emit startUpProblem(problem);
    }
    // hold is called on every start-up, with an empty text when there are no problems.
    uploads_->hold(problems.join(QStringLiteral("; ")));
    if (!problems.isEmpty())
        return;
    // The same reporter serves the queue mended now and the requests mended later, when the queue
    // reads them back from disk; it stays silent when none were mended.
    const auto tell = [this](qint64 mended) {
        if (mended > 0)
            logEvent(QStringLiteral("%1 queued upload(s) now carry the call sign and position of conf.ini").arg(mended));
    };
    connect(uploads_, &UploadPipeline::queuedMended, this, tell);
    const UploadIdentity identity = UploadIdentityOf(state_->config);
    // The identity is captured by value, so mending uses the call sign and position of this
    // moment.
    tell(uploads_->mendQueued([identity](const QString &body) { return MendedBody(body, identity); }));
}

bool Station::readElementSets()
{
    const QString path = state_->config.TleFilePath;
    QByteArray content;
    // An empty path leaves the content empty, and the check and reader then run on no sets.
    if (!path.isEmpty()) {
        const FileRead file = ReadWholeFile(path);
        if (!file.ok()) {
            addTimestampedEventLog(QStringLiteral("element sets not read: ") + file.error);
            // A missing file is logged and read as empty, giving true. Any other read failure
            // gives false before the table or list are touched, which lets reloadElementSets keep
            // the old table.
            if (!file.missing)
                return false;
        }
        content = file.bytes;
    }
    ElementCheckResult check = CheckElementText(content);
    if (!check.FaultDetail.empty()) // a message its reader could not read to the end
        addTimestampedEventLog(QStringLiteral("%1: %2").arg(path, EightBitText(check.FaultDetail)));
    // Sets whose epoch lies after the clock's present time are logged one line each.
    for (const std::string &text : FutureEpochTexts(check.Valid, clock_.now().toSecsSinceEpoch()))
        addTimestampedEventLog(path + QStringLiteral(" ") + EightBitText(text));
    const ElementReadResult result = ReadElementSets(std::move(check), state_->elementTable);
    for (const QString &line : ElementReadProblems(result, path))
        addTimestampedEventLog(line);
    SatelliteList &list = state_->satellites;
    list.names.clear();
    for (const std::string &name : result.Names)
        list.names.append(EightBitText(name));
    // The default choice is the first of the sorted names, or an empty name when the file gave
    // none.
    list.selected = SortedNames(list.names).value(0);
    if (!options_.satellite.isEmpty()) {
        // The command-line name must match exactly, with letter case counting; otherwise the
        // default stays and the mismatch is logged.
        if (list.names.contains(options_.satellite))
            list.selected = options_.satellite;
        else
            addTimestampedEventLog(QStringLiteral("satellite \"%1\" is not in the element sets; "
                                                  "selecting \"%2\"")
                                       .arg(options_.satellite, list.selected));
    }
    mirrorSatellites();
    return true;
}

// The list shows the satellites in its own order; only a change of them refills it.
void Station::mirrorSatellites()
{
    const SatelliteList &list = state_->satellites;
    // Only the display is sorted; names keeps the element-set file's order.
    display_.Combo1Items = SortedNames(list.names);
    display_.Combo1Text = list.selected;
}

QStringList Station::listOrder() const
{
    return SortedNames(state_->satellites.names);
}

bool Station::reloadElementSets()
{
    SatelliteList &list = state_->satellites;
    const QString selected = list.selected;
    ElementTable before = state_->elementTable;
    // The table is emptied so the read fills it fresh; on failure the old table comes back whole.
    state_->elementTable = ElementTable{};
    if (!readElementSets())
        state_->elementTable = std::move(before);  // an unusable file changes nothing
    // The name selected before the reload is put back, overriding the default readElementSets
    // chose.
    list.selected = selected;
    mirrorSatellites();
    // Only the elements of the selected satellite are refreshed; the result is false when its name
    // is no longer in the sets.
    const std::optional<ElementSelection> chosen = list.names.contains(selected)
        ? SelectElementSet(state_->elementTable, EightBitString(selected))
        : std::nullopt;
    if (chosen)
        state_->satellite.CurrentElements = chosen->CurrentElements;
    emit changed();
    return chosen.has_value();
}

// The steps after the first selection, which may have paused for a soundmodem restart.
void Station::continueStartUp()
{
    const SettingsInUse &c = state_->config;
    // One line sums up the remote, server, call sign and position as written.
    addTimestampedEventLog(link_->remote() + QStringLiteral(" | ")
                           + uploads_->serverUrl() + QStringLiteral(" | ") + c.MyCall
                           + QStringLiteral(" | ") + c.QthLatText + QStringLiteral(" | ") + c.QthLongText);
    link_->setRemote(link_->host(), link_->port());
    addTimestampedEventLog(QStringLiteral("Winsock RemoteHost: ") + link_->clientHost());
    addTimestampedEventLog(QStringLiteral("Winsock RemotePort: ") + QString::number(link_->clientPort()));
    // The link starts only after the first selection, which may already have switched the
    // soundmodem.
    link_->start();
    prepareChart();
    equipment_->start(state_->confFile.hamlib);
    showAntennaAndRadio();
    tellWhatIsMissing();
    emit startUpFinished();
}

// Once, as a block: what a station set up from the template still lacks, and which key mends it.
void Station::tellWhatIsMissing()
{
    const ProgramState &s = *state_;
    StationFacts facts;
    facts.callSign = s.config.MyCall;
    // Only an exact 0,0 counts as the template position.
    facts.positionZero = s.config.QthLat == 0 && s.config.QthLong == 0;
    facts.server = !uploads_->serverUrl().isEmpty();
    facts.elementSetFile = s.config.TleFilePath;
    facts.satellites = int(s.satellites.names.size());
    facts.holdBackBelowHorizon = s.switches.holdBackBelowHorizon;
    facts.soundmodemAuto = s.switches.startSoundmodem;
    facts.catalogue = catalogueExists();
    facts.uploadsAllowed = selection_->uploadsAfterEverySelection();
    const QStringList missing = MissingAtStartUp(facts);
    if (missing.isEmpty())
        return;
    // The heading carries the number of missing items, and each item follows as its own indented
    // line.
    const QString heading = QStringLiteral("this station is not set up yet (%1 to mend; tellwick --check checks it):").arg(missing.size());
    addTimestampedEventLog(heading);
    emit startUpProblem(heading);
    for (const QString &line : missing) {
        addTimestampedEventLog(QStringLiteral("  - ") + line);
        emit startUpProblem(QStringLiteral("  - ") + line);
    }
}

void Station::prepareChart()
{
    ChartData &chart = state_->Chart;
    const QStringList names = {QStringLiteral("Total RX"),      QStringLiteral("RX"),
                               QStringLiteral("Total HTTP"),    QStringLiteral("Total HTTP OK"),
                               QStringLiteral("Total HTTP FAIL"), QStringLiteral("Buffer")};
    // Row 0 takes the six series names in columns 1 to 6 and row 1 takes the timestamp heading;
    // column 0 is left as it is.
    for (int column = 1; column <= 6; ++column)
        chart[0][column] = names[column - 1];
    chart[1][1] = QStringLiteral("timestamp");
    // The display receives the prepared chart as a whole.
    display_.Chart = chart;
}
