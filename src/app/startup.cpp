// The start-up sequence: conf.ini, element sets, the first selection, the KISS connection, the chart.
#include "app/station.h"

#include "app/boundedlines.h"
#include "common/text.h"
#include "track/elementreader.h"
#include "kiss/kissclient.h"
#include "app/programstate.h"
#include "app/stationconfig.h"
#include "app/version.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

namespace {

// A relative path in conf.ini is taken from the station directory, wherever the program was started.
QString StationPath(const QString &stationDir, const QString &path)
{
    // An empty path stays empty instead of becoming the station directory itself. For example,
    // "tle/amateur.txt" with station directory /srv/st gives /srv/st/tle/amateur.txt, and an
    // absolute path is kept as it is.
    return path.isEmpty() || QDir::isAbsolutePath(path) ? path : QDir(stationDir).filePath(path);
}

// Gives the event-log text for the way reading stopped. ElementReadStop::None gives empty text,
// but readElementSets only calls this when reading did stop.
QString ElementReadProblem(const ElementReadResult &result, const QString &path)
{
    switch (result.Stop) {
    case ElementReadStop::TableFull:
        return QStringLiteral("%1: only the first %2 element sets were read; the rest of the file was ignored")
            .arg(path)
            .arg(result.SetsRead);
    case ElementReadStop::ElementLineBeforeName:
        return QStringLiteral("%1: line %2 is an element line before any name line; no satellites listed")
            .arg(path)
            .arg(result.StopLine);
    case ElementReadStop::BadElementNumber:
        return QStringLiteral("%1: line %2 has no element set number; reading stopped, no satellites listed")
            .arg(path)
            .arg(result.StopLine);
    case ElementReadStop::None:
        break;
    }
    return {};
}

// Orders names case-insensitively, breaking ties by case-sensitive comparison. "AO-7" and "ao-7"
// fold equal, then 'A' (65) before 'a' (97) puts "AO-7" first. The stable sort keeps exact
// duplicates in file order.
void SortNames(QStringList &names)
{
    std::stable_sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        const int folded = a.compare(b, Qt::CaseInsensitive);
        return folded != 0 ? folded < 0 : a < b;
    });
}

} // namespace

bool Station::startUp()
{
    ProgramState &s = *state_;
    s.counters = {};
    // A default log root with one trailing separator; a FILE_PATH in conf.ini replaces it in
    // applySettings.
    s.config.FilePath = programDir_ + QDir::separator();
    s.config.ConfPath = confPath();
    s.config.SatAppPath = QDir(programDir_).filePath(QStringLiteral("sat_app.ini"));
    // Returns before any timer starts, so a missing conf.ini leaves the station idle.
    if (!QFileInfo::exists(s.config.ConfPath))
        return false;

    // The ticks only fire once control reaches the event loop, which can be during the selection
    // pauses. onSendTick does nothing while ServerUrl is empty or the queue is empty.
    timer2_->start();
    timer3_->start();
    QFile conf(s.config.ConfPath);
    // A conf.ini that exists but cannot be opened is skipped without a log entry, leaving the
    // defaults.
    if (conf.open(QIODevice::ReadOnly))
        applySettings(conf.readAll());
    s.AttitudeLon = 0;
    s.AttitudeLat = 0;
    readElementSets();
    // Makes finishSelection call continueStartUp when this first selection ends. That is at once
    // when automatic start is off, otherwise after the timer pauses.
    startUpWaiting_ = true;
    runSelection(display_.Combo1Text);
    return true;
}

void Station::applySettings(const QByteArray &confContent)
{
    const StationSettings settings = ReadStationConfig(confContent);
    StationConfig &c = state_->config;
    // A relative FILE_PATH is joined to the station directory; no trailing separator is added
    // here.
    if (settings.FilePath)
        c.FilePath = QDir::isAbsolutePath(*settings.FilePath)
            ? *settings.FilePath
            : programDir_ + QDir::separator() + *settings.FilePath;
    if (settings.ServerUrl) {
        c.ServerUrl = *settings.ServerUrl;
        display_.Form1Caption = QStringLiteral("Tellwick+ (Quillon) Ver. ") + TellwickVersion
            + QStringLiteral(" -> ") + c.ServerUrl;
    }
    if (settings.TcpServer)
        c.TcpServer = *settings.TcpServer;
    if (settings.TcpPort)
        c.TcpPort = *settings.TcpPort;
    // Either key alone moves the KISS remote. Label2 then reads "[host:port]", with an empty port
    // part while TcpPort is unset.
    if (settings.TcpServer || settings.TcpPort) {
        setKissRemote();
        display_.Label2 = u'[' + c.TcpServer + u':' + tcpPortText() + u']';
    }
    if (settings.TleFilePath)
        c.TleFilePath = StationPath(programDir_, *settings.TleFilePath);
    if (settings.MyCall) {
        c.MyCall = *settings.MyCall;
        display_.Frame3Caption = QStringLiteral("Satellite at QTH of ") + c.MyCall.toUpper();
    }
    // Unlike the keys above, the QTH values are overwritten on every call, so absent keys give
    // empty text and the settings' numbers.
    c.QthLatText = settings.QthLatText.value_or(QString());
    c.QthLongText = settings.QthLongText.value_or(QString());
    c.QthLat = settings.QthLat;
    c.QthLong = settings.QthLong;
    c.QthHeight = settings.QthHeight;
    if (settings.SoundmodemAuto)
        display_.Check2 = *settings.SoundmodemAuto;
    display_.WindowLeft = settings.WindowLeft;
    display_.WindowTop = settings.WindowTop;
    c.ReportUrls = settings.ReportUrls;
}

void Station::readElementSets()
{
    const QString path = state_->config.TleFilePath;
    QByteArray content;
    // A missing or unnamed file is not logged; the empty content still goes to the reader. Only an
    // open failure returns early, leaving the table and the list as they were.
    if (!path.isEmpty() && QFileInfo::exists(path)) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            addTimestampedEventLog(QStringLiteral("cannot read the element sets in %1: %2")
                                       .arg(path, file.errorString()));
            return;
        }
        content = file.readAll();
    }
    const ElementReadResult result = ReadElementSets(content.toStdString(), state_->elementTable);
    if (result.Stop != ElementReadStop::None)
        addTimestampedEventLog(ElementReadProblem(result, path));
    if (!result.FillList)
        return;
    QStringList names;
    for (const std::string &name : result.Names)
        names.append(EightBitText(QByteArray::fromStdString(name)));
    SortNames(names);
    display_.Combo1Items = names;
    // QStringList::value gives an empty name when no sets were read.
    display_.Combo1Text = names.value(0);
    if (!options_.satellite.isEmpty()) {
        // The match is exact and case-sensitive. Otherwise the first sorted name stays selected
        // and the fallback is logged.
        if (names.contains(options_.satellite))
            display_.Combo1Text = options_.satellite;
        else
            addTimestampedEventLog(QStringLiteral("satellite \"%1\" is not in the element sets; "
                                                  "selecting \"%2\"")
                                       .arg(options_.satellite, display_.Combo1Text));
    }
}

// The steps after the first selection, which may have paused for a soundmodem restart.
void Station::continueStartUp()
{
    const StationConfig &c = state_->config;
    addTimestampedEventLog(c.TcpServer + u':' + tcpPortText() + QStringLiteral(" | ") + c.ServerUrl
                           + QStringLiteral(" | ") + c.MyCall + QStringLiteral(" | ") + c.QthLatText
                           + QStringLiteral(" | ") + c.QthLongText);
    // The first selection may already have connected the client. Closing it first makes this
    // connect use the host and port just logged.
    setKissRemote();
    addTimestampedEventLog(QStringLiteral("Winsock RemoteHost: ") + kiss_->remoteHost());
    addTimestampedEventLog(QStringLiteral("Winsock RemotePort: ") + QString::number(kiss_->remotePort()));
    if (kiss_->state() != 0)
        kiss_->close();
    kiss_->connectToRemote();
    prepareChart();
    emit changed();
    emit startUpFinished();
}

void Station::prepareChart()
{
    ChartData &chart = state_->Chart;
    const QStringList names = {QStringLiteral("Total RX"),      QStringLiteral("RX"),
                               QStringLiteral("Total HTTP"),    QStringLiteral("Total HTTP OK"),
                               QStringLiteral("Total HTTP FAIL"), QStringLiteral("Buffer")};
    // Row 0 holds the column names and column 0 is left unused: column 1 gets "Total RX" and
    // column 6 gets "Buffer". Row 1's label is later replaced by updateChart with an arrival time.
    for (int column = 1; column <= 6; ++column)
        chart[0][column] = names[column - 1];
    chart[1][1] = QStringLiteral("timestamp");
    display_.Chart = chart;
}
