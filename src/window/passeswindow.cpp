#include "window/passeswindow.h"
#include "common/text.h"

#include "window/skyview.h"
#include "track/trackingcycle.h"

#include <QHeaderView>
#include <QSplitter>
#include <QTableWidget>
#include <QTimeZone>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace {

constexpr int SearchEveryMinutes = 10;
constexpr UtcSeconds SearchAhead = 24 * 3600;
// Searching from an hour back finds the real AOS of a pass that is in progress now.
constexpr UtcSeconds SearchBehind = 3600;
constexpr UtcSeconds TrackStep = 10;
const QString InProgress = QStringLiteral("in progress");

QString TimeText(UtcSeconds t)
{
    return QDateTime::fromSecsSinceEpoch(t, QTimeZone::utc()).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString DurationText(UtcSeconds seconds)
{
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QTableWidgetItem *Cell(const QString &text)
{
    auto *item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    return item;
}

QString Degrees(double value, int decimals)
{
    return QString::number(value, 'f', decimals) + QChar(0x00B0);
}

TrackState LookAt(const OrbitalElements &elements, const StationSite &site, UtcSeconds t)
{
    TrackState state;
    TrackingCycle(elements, site, 0, 0, CycleTimeAt(t), state);
    return state;
}

} // namespace

PassesWindow::PassesWindow(const PassesInput &input, QWidget *parent)
    : QWidget(parent, Qt::Window), input_(input), table_(new QTableWidget(0, Columns)), sky_(new SkyView)
{
    setObjectName(QStringLiteral("passesWindow"));
    setWindowTitle(QStringLiteral("Passes"));
    table_->setObjectName(QStringLiteral("passesTable"));
    table_->setHorizontalHeaderLabels({QString(), QStringLiteral("Satellite"), QStringLiteral("AOS (UTC)"),
                                       QStringLiteral("LOS (UTC)"), QStringLiteral("Duration"), QStringLiteral("Max El"),
                                       QStringLiteral("Max El at (UTC)"), QStringLiteral("AOS Az"), QStringLiteral("LOS Az")});
    table_->verticalHeader()->hide();
    table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 6);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    connect(table_, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { chooseRow(row); });

    auto *splitter = new QSplitter;
    splitter->addWidget(table_);
    splitter->addWidget(sky_);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(splitter);
    resize(1280, 440);

    connect(&search_, &QFutureWatcher<std::vector<PassRow>>::finished, this, &PassesWindow::showSearch);
    connect(&tick_, &QTimer::timeout, this, &PassesWindow::tick);
    tick_.start(1000);
    tick();
}

void PassesWindow::elementSetsChanged()
{
    if (search_.isRunning())
        searchAgain_ = true;
    else
        startSearch();
}

void PassesWindow::tick()
{
    const QDateTime now = input_.nowUtc();
    if (!search_.isRunning() && (nextSearch_.isNull() || now >= nextSearch_))
        startSearch();
    markPassesInProgress(now.toSecsSinceEpoch());
    showSky(now.toSecsSinceEpoch());
}

void PassesWindow::startSearch()
{
    const QDateTime now = input_.nowUtc();
    nextSearch_ = now.addSecs(SearchEveryMinutes * 60);
    const UtcSeconds from = now.toSecsSinceEpoch();
    search_.setFuture(QtConcurrent::run(
        [satellites = input_.passSatellites(), site = input_.site(), from] {
            std::vector<PassRow> rows = FindPassesOfAll(satellites, site, from - SearchBehind, from + SearchAhead);
            std::erase_if(rows, [from](const PassRow &row) { return row.Los < from; });
            return rows;
        }));
}

void PassesWindow::showSearch()
{
    rows_ = search_.result();
    fillTable();
    const UtcSeconds now = input_.nowUtc().toSecsSinceEpoch();
    markPassesInProgress(now);
    showSky(now);
    emit passesShown();
    if (searchAgain_) {
        searchAgain_ = false;
        startSearch();
    }
}

void PassesWindow::fillTable()
{
    table_->setRowCount(0);
    table_->setRowCount(static_cast<int>(rows_.size()));
    for (int i = 0; i < table_->rowCount(); ++i) {
        const PassRow &p = rows_[i];
        table_->setItem(i, Status, Cell(QString()));
        table_->setItem(i, Satellite, Cell(EightBitText(p.Satellite)));
        table_->setItem(i, Aos, Cell(TimeText(p.Aos)));
        table_->setItem(i, Los, Cell(TimeText(p.Los)));
        table_->setItem(i, Duration, Cell(DurationText(p.DurationSeconds())));
        table_->setItem(i, MaxElevation, Cell(Degrees(p.MaxElevation, 1)));
        table_->setItem(i, MaxElevationTime, Cell(TimeText(p.MaxElevationTime)));
        table_->setItem(i, AosAzimuth, Cell(Degrees(p.AosAzimuth, 0)));
        table_->setItem(i, LosAzimuth, Cell(Degrees(p.LosAzimuth, 0)));
    }
}

void PassesWindow::markPassesInProgress(UtcSeconds now)
{
    for (int i = 0; i < table_->rowCount(); ++i) {
        const bool up = rows_[i].Aos <= now && now <= rows_[i].Los;
        QTableWidgetItem *status = table_->item(i, Status);
        if ((status->text() == InProgress) == up)
            continue;
        status->setText(up ? InProgress : QString());
        for (int column = 0; column < Columns; ++column) {
            QFont font = table_->item(i, column)->font();
            font.setBold(up);
            table_->item(i, column)->setFont(font);
        }
    }
}

// The selected satellite's pass in progress or its next one, and where it stands now.
void PassesWindow::showSky(UtcSeconds now)
{
    const std::string name = EightBitString(input_.selectedName());
    const std::vector<NamedElements> satellites = input_.passSatellites();
    const auto satellite = std::find_if(satellites.begin(), satellites.end(),
                                        [&](const NamedElements &s) { return s.Name == name; });
    const auto pass = std::find_if(rows_.begin(), rows_.end(),
                                   [&](const PassRow &row) { return row.Satellite == name && row.Los >= now; });
    const std::optional<AzEl> antenna = input_.antennaDirection();
    sky_->setAntenna(antenna ? std::optional(QPointF(antenna->azimuth, antenna->elevation)) : std::nullopt);
    const QString antennaText = antenna ? QStringLiteral("  antenna El %1 Az %2").arg(Degrees(antenna->elevation, 1),
                                                                                     Degrees(antenna->azimuth, 0))
                                        : QString();
    if (satellite == satellites.end() || pass == rows_.end()) {
        sky_->setTrack({});
        sky_->setPosition(std::nullopt);
        sky_->setCaption(QStringLiteral("%1: no pass in the next 24 h").arg(input_.selectedName()) + antennaText);
        return;
    }
    QList<QPointF> track;
    for (UtcSeconds t = pass->Aos; t < pass->Los; t += TrackStep) {
        const TrackState s = LookAt(satellite->Elements, input_.site(), t);
        track << QPointF(s.SatAzimuth, s.SatElevation);
    }
    track << QPointF(pass->LosAzimuth, 0);
    sky_->setTrack(track);
    const TrackState here = LookAt(satellite->Elements, input_.site(), now);
    const bool up = here.SatElevation > 0;
    sky_->setPosition(up ? std::optional<QPointF>(QPointF(here.SatAzimuth, here.SatElevation)) : std::nullopt);
    sky_->setCaption((up ? QStringLiteral("%1  El %2  Az %3").arg(input_.selectedName(), Degrees(here.SatElevation, 1),
                                                                  Degrees(here.SatAzimuth, 0))
                         : QStringLiteral("%1  next AOS %2 UTC").arg(input_.selectedName(), TimeText(pass->Aos)))
                     + antennaText);
}

void PassesWindow::chooseRow(int row)
{
    if (row >= 0 && row < static_cast<int>(rows_.size()))
        emit satelliteChosen(EightBitText(rows_[row].Satellite));
}
