#include "window/passeswindow.h"
#include "common/text.h"

#include "window/skyview.h"

#include <QHeaderView>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

const QString InProgress = QStringLiteral("in progress");

QTableWidgetItem *Cell(const QString &text)
{
    auto *item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    return item;
}

} // namespace

PassesWindow::PassesWindow(const PassesInput &input, QWidget *parent)
    : QWidget(parent, Qt::Window), input_(input), forecast_(new PassForecast(input, this)),
      table_(new QTableWidget(0, Columns)), sky_(new SkyView)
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

    connect(forecast_, &PassForecast::updated, this, &PassesWindow::showSearch);
    connect(&tick_, &QTimer::timeout, this, &PassesWindow::tick);
    tick_.start(1000);
    tick();
}

void PassesWindow::elementSetsChanged()
{
    forecast_->elementSetsChanged();
}

const std::vector<PassRow> &PassesWindow::rows() const
{
    return forecast_->rows();
}

bool PassesWindow::isSearching() const
{
    return forecast_->isSearching();
}

void PassesWindow::tick()
{
    const UtcSeconds now = input_.nowUtc().toSecsSinceEpoch();
    markPassesInProgress(now);
    showSky(now);
}

void PassesWindow::showSearch()
{
    fillTable();
    tick();
    emit passesShown();
}

void PassesWindow::fillTable()
{
    table_->setRowCount(0);
    table_->setRowCount(static_cast<int>(rows().size()));
    for (int i = 0; i < table_->rowCount(); ++i) {
        const PassRow &p = rows()[i];
        table_->setItem(i, Status, Cell(QString()));
        table_->setItem(i, Satellite, Cell(EightBitText(p.Satellite)));
        table_->setItem(i, Aos, Cell(PassTimeText(p.Aos)));
        table_->setItem(i, Los, Cell(PassTimeText(p.Los)));
        table_->setItem(i, Duration, Cell(PassDurationText(p.DurationSeconds())));
        table_->setItem(i, MaxElevation, Cell(DegreesText(p.MaxElevation, 1)));
        table_->setItem(i, MaxElevationTime, Cell(PassTimeText(p.MaxElevationTime)));
        table_->setItem(i, AosAzimuth, Cell(DegreesText(p.AosAzimuth, 0)));
        table_->setItem(i, LosAzimuth, Cell(DegreesText(p.LosAzimuth, 0)));
    }
}

void PassesWindow::markPassesInProgress(UtcSeconds now)
{
    for (int i = 0; i < table_->rowCount(); ++i) {
        const bool up = rows()[i].Aos <= now && now <= rows()[i].Los;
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
    const SkyPicture sky = SelectedSatelliteSky(rows(), input_, now);
    sky_->setTrack(sky.track);
    sky_->setPosition(sky.position);
    sky_->setAntenna(sky.antenna);
    sky_->setCaption(sky.caption);
}

void PassesWindow::chooseRow(int row)
{
    if (row >= 0 && row < static_cast<int>(rows().size()))
        emit satelliteChosen(EightBitText(rows()[row].Satellite));
}
