/*
 * Lists the coming passes in a table beside a sky view of one pass, and keeps both current as time
 * runs. Each time the forecast reports, showSearch copies its rows and rebuilds the table. A
 * one-second timer then runs tick, which drops passes that have set, puts passes that are up in
 * bold and redraws the sky. rows_ and the table's rows are kept index for index: every row removal
 * or rebuild changes both together. Sky tracks are cached per pass in skyPasses_, and that cache
 * is emptied on each new search. The window's geometry is written to the place file on close and
 * read back when the window is built.
 */
#include "window/passeswindow.h"

#include "common/displaytext.h"
#include "common/text.h"
#include "passes/passforecast.h"
#include "passes/passcells.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

namespace {

// Room for the window manager's frame and a panel on a 1024 x 768 screen.
const QSize LargestFirstSize(1000, 660);
// Height of a first-run window; placeWindow still caps it with LargestFirstSize, so it stays 480.
constexpr int FirstHeight = 480;
// INI key that closeEvent writes the geometry to and placeWindow reads it from.
const QString PlaceKey = QStringLiteral("passes/geometry");
// Foreground of every cell in a row whose pass does not climb above the minimum elevation.
const QColor BelowMinimumColour(150, 150, 150);

// Leaving out ItemIsEditable keeps the cells read-only, so a double-click reaches chooseRow
// instead of opening an editor.
QTableWidgetItem *Cell(const QString &text)
{
    auto *item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    return item;
}

// A pass as the sky view draws it: its track, with the marks of the ends the search found.
SkyPass SkyPassOf(const Pass &pass, const OrbitalElements &elements, const StationSite &site)
{
    // A pass already up at the search start gets no AOS mark, and one still up at its end gets no
    // LOS mark.
    SkyPass sky;
    sky.track = PassTrack(pass, elements, site);
    if (!pass.UpAtStart)
        sky.aosTime = UtcTimeText(pass.Aos);
    if (!pass.UpAtEnd)
        sky.losTime = UtcTimeText(pass.Los);
    return sky;
}

// True when the rectangle overlaps the usable area of at least one screen; false when there are no
// screens.
bool OnSomeScreen(const QRect &place)
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    return std::any_of(screens.begin(), screens.end(),
                       [&](const QScreen *screen) { return screen->availableGeometry().intersects(place); });
}

} // namespace

// satellites_ starts from the input so that fitColumns can size the satellite column by name
// before the first search has reported.
PassesWindow::PassesWindow(const PassesInput &input, const QString &placeFile, QWidget *parent)
    : QWidget(parent, Qt::Window), input_(input), placeFile_(placeFile), forecast_(new PassForecast(input, this)),
      table_(new QTableWidget(0, Columns)), sky_(new SkyView), satellites_(input.passSatellites())
{
    setObjectName(QStringLiteral("passesWindow"));
    setWindowTitle(QStringLiteral("Passes"));
    table_->setObjectName(QStringLiteral("passesTable"));
    table_->setHorizontalHeaderLabels({QString(), QStringLiteral("Satellite"), QStringLiteral("AOS (UTC)"),
                                       QStringLiteral("LOS"), QStringLiteral("Duration"), QStringLiteral("Max El"),
                                       QStringLiteral("Max El at"), QStringLiteral("AOS Az"), QStringLiteral("LOS Az")});
    table_->verticalHeader()->hide();
    // Rows are the font's height plus 6 pixels.
    table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 6);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->horizontalHeader()->setStretchLastSection(false);
    connect(table_, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { chooseRow(row); });
    // Moving the highlight redraws the sky at once, so the highlighted row's pass shows without
    // waiting for the next tick.
    connect(table_, &QTableWidget::currentCellChanged, this,
            [this] { showSky(input_.nowUtc().toSecsSinceEpoch()); });
    // Both Return and keypad Enter choose the current row, and only while the table has focus.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto *choose = new QShortcut(QKeySequence(key), table_);
        choose->setContext(Qt::WidgetShortcut);
        connect(choose, &QShortcut::activated, this, [this] { chooseRow(table_->currentRow()); });
    }
    // Escape closes the window through closeEvent, so the geometry is saved then too.
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this, &QWidget::close);

    splitter_ = new QSplitter;
    splitter_->addWidget(table_);
    splitter_->addWidget(sky_);
    // Extra width goes to the table; the sky view keeps its size.
    splitter_->setStretchFactor(0, 1);
    splitter_->setStretchFactor(1, 0);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(splitter_);
    // Must come before placeWindow, which adds up the column widths.
    fitColumns();
    placeWindow();

    // The first tick runs now, so status marks and the sky are set before the first second passes.
    connect(forecast_, &PassForecast::updated, this, &PassesWindow::showSearch);
    connect(&tick_, &QTimer::timeout, this, &PassesWindow::tick);
    tick_.start(1000);
    tick();
}

void PassesWindow::elementSetsChanged()
{
    // Only passes the request on; the new rows come back later through updated and showSearch.
    forecast_->elementSetsChanged();
}

void PassesWindow::closeEvent(QCloseEvent *event)
{
    // Written only when a place file was given. The temporary QSettings writes the value out when
    // it is destroyed.
    if (!placeFile_.isEmpty())
        QSettings(placeFile_, QSettings::IniFormat).setValue(PlaceKey, geometry());
    QWidget::closeEvent(event);
}

// The place kept from the last run, when it is still on a screen; otherwise a size that shows every
// column and fits a small screen, for the window manager to place.
void PassesWindow::placeWindow()
{
    // A missing key yields an invalid QRect, which sends the code to the fallback size below.
    const QRect kept = placeFile_.isEmpty() ? QRect() : QSettings(placeFile_, QSettings::IniFormat).value(PlaceKey).toRect();
    if (kept.isValid() && OnSomeScreen(kept)) {
        setGeometry(kept);
        return;
    }
    // The table's frame on both sides and room for a vertical scroll bar, then each column's
    // width.
    int tableWidth = 2 * table_->frameWidth() + table_->verticalScrollBar()->sizeHint().width();
    for (int column = 0; column < Columns; ++column)
        tableWidth += table_->columnWidth(column);
    const QMargins margins = layout()->contentsMargins();
    // Adds the splitter handle, the sky's size hint (240) and the layout margins. The width is
    // then capped at 1000, and the height is min(480, 660) = 480.
    const int width = tableWidth + splitter_->handleWidth() + sky_->sizeHint().width() + margins.left() + margins.right();
    resize(std::min(width, LargestFirstSize.width()), std::min(FirstHeight, LargestFirstSize.height()));
    splitter_->setSizes({tableWidth, sky_->sizeHint().width()});
}

void PassesWindow::tick()
{
    // Dropping comes first so that marking only sees passes still in rows_. The sky comes last,
    // once rows and table agree.
    const UtcSeconds now = input_.nowUtc().toSecsSinceEpoch();
    dropPassesGone(now);
    markPassesInProgress(now);
    showSky(now);
}

void PassesWindow::showSearch()
{
    // The highlighted pass stays highlighted when the new search finds it again.
    const int current = table_->currentRow();
    // The highlight is remembered by satellite and AOS rather than by row, since row numbers
    // change with the new rows.
    const std::optional<std::pair<std::string, UtcSeconds>> highlighted =
        current >= 0 && current < static_cast<int>(rows_.size())
            ? std::optional(std::pair(rows_[current].Satellite, rows_[current].Aos))
            : std::nullopt;
    // Refreshed with the rows, so that satellite() finds elements for every satellite now listed.
    satellites_ = input_.passSatellites();
    rows_ = forecast_->rows();
    // Cached tracks may have come from older elements, so all of them are dropped.
    skyPasses_.clear();
    {
        // Blocks currentCellChanged while rows are rebuilt and the highlight is restored; the tick
        // below redraws the sky once.
        const QSignalBlocker quiet(table_);
        fillTable();
        // If several rows match, the last match ends up current.
        for (int row = 0; highlighted && row < static_cast<int>(rows_.size()); ++row) {
            if (rows_[row].Satellite == highlighted->first && rows_[row].Aos == highlighted->second)
                table_->setCurrentCell(row, Satellite);
        }
    }
    // Columns are refitted to the new texts. The tick then drops passes that have already set and
    // bolds those in progress, since rebuilt rows start plain.
    fitColumns();
    tick();
    emit passesShown();
}

void PassesWindow::fillTable()
{
    table_->setRowCount(0);
    table_->setRowCount(static_cast<int>(rows_.size()));
    for (int row = 0; row < table_->rowCount(); ++row)
        fillRow(row);
}

// A pass that does not climb above the minimum elevation is listed in grey: it is not followed.
void PassesWindow::fillRow(int row)
{
    const PassRow &p = rows_[row];
    // Texts go in Column order. The status cell holds only "up all day" here; "in progress" is set
    // by markPassesInProgress.
    const std::array<QString, Columns> texts = {
        p.UpThroughout() ? UpAllDay : QString(), EightBitText(p.Satellite), AosText(p), LosText(p),
        DurationText(p), DegreesText(p.MaxElevation, 1), MaxElevationTimeText(p), AosAzimuthText(p),
        LosAzimuthText(p)};
    // The test uses <=, so a pass peaking exactly at the minimum is grey: with a 10° minimum, a
    // 10.0° maximum is not followed.
    const bool belowMinimum = p.MaxElevation <= input_.minElevation();
    for (int column = 0; column < Columns; ++column) {
        QTableWidgetItem *item = Cell(texts[column]);
        if (belowMinimum) {
            item->setForeground(BelowMinimumColour);
            item->setToolTip(QStringLiteral("below FOLLOW_MIN_EL (%1): not followed").arg(DegreesText(input_.minElevation(), 1)));
        }
        table_->setItem(row, column, item);
    }
    // Full UTC date and time as tooltips on the LOS and max-elevation cells, skipped for a pass up
    // throughout.
    if (!p.UpThroughout()) {
        // Every column's item exists here, because the loop above has just set all of them.
        table_->item(row, Los)->setToolTip(UtcDateTimeText(p.Los) + QStringLiteral(" UTC"));
        table_->item(row, MaxElevationTime)->setToolTip(UtcDateTimeText(p.MaxElevationTime) + QStringLiteral(" UTC"));
    }
}

// The sky follows at the end of the tick, once rows and table agree again.
void PassesWindow::dropPassesGone(UtcSeconds now)
{
    const QSignalBlocker quiet(table_);
    // Walking backwards keeps the indices of rows not yet visited valid after each erase.
    for (int row = static_cast<int>(rows_.size()) - 1; row >= 0; --row) {
        // Uses a strict <, so a pass stays through its LOS second and leaves on the next tick. It
        // is erased from rows_ and the table at the same index, keeping the two aligned.
        if (rows_[row].Los < now) {
            rows_.erase(rows_.begin() + row);
            table_->removeRow(row);
        }
    }
}

void PassesWindow::markPassesInProgress(UtcSeconds now)
{
    // Relies on the table having exactly as many rows as rows_.
    for (int row = 0; row < table_->rowCount(); ++row) {
        const PassRow &p = rows_[row];
        if (p.UpThroughout())
            continue;
        // Both ends count: with AOS 100 and LOS 700, a pass is in progress at 100 and at 700.
        const bool up = p.Aos <= now && now <= p.Los;
        QTableWidgetItem *status = table_->item(row, Status);
        // The status text records the row's current state, so only rows whose state changes are
        // restyled.
        if ((status->text() == InProgress) == up)
            continue;
        status->setText(up ? InProgress : QString());
        // The whole row turns bold or plain, not just the status cell.
        for (int column = 0; column < Columns; ++column) {
            QFont font = table_->item(row, column)->font();
            font.setBold(up);
            table_->item(row, column)->setFont(font);
        }
    }
}

// Every column as wide as its widest text in bold, so a row that goes in progress never widens it.
void PassesWindow::fitColumns()
{
    QFont bold = table_->font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    // Focus-frame margin plus one on each side, plus 8 pixels.
    const int padding = 2 * (table_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table_) + 1) + 8;
    // Widest likely texts for each column: both status words, a full date-time, a clock time, a
    // duration of 59:59, 90.0° and azimuth 359. Longer real texts are caught by the row loop
    // below.
    std::array<QStringList, Columns> texts = {QStringList{InProgress, UpAllDay}, {}, {UtcDateTimeText(0)},
                                              {UtcTimeText(0)}, {PassDurationText(59 * 60 + 59)}, {DegreesText(90, 1)},
                                              {UtcTimeText(0)}, {AzimuthText(359)}, {AzimuthText(359)}};
    // Names of every satellite given, even those with no row, so the column does not change width
    // between searches.
    for (const NamedElements &satellite : satellites_)
        texts[Satellite].append(EightBitText(satellite.Name));
    for (int row = 0; row < table_->rowCount(); ++row) {
        for (int column = 0; column < Columns; ++column)
            texts[column].append(table_->item(row, column)->text());
    }
    for (int column = 0; column < Columns; ++column) {
        // Starts from the header's size hint, so a header wider than its cells still fits.
        int width = table_->horizontalHeader()->sectionSizeHint(column);
        for (const QString &text : texts[column])
            width = std::max(width, metrics.horizontalAdvance(text) + padding);
        table_->setColumnWidth(column, width);
    }
}

// The highlighted row's pass, or else the selected satellite's current or next one; the selected
// satellite's live position and pass stay marked either way.
void PassesWindow::showSky(UtcSeconds now)
{
    const QString selectedName = input_.selectedName();
    const std::string selected = EightBitString(selectedName);
    // Rows are in AOS order, so this finds the selected satellite's first pass that has not set:
    // its current one or else its next.
    const auto live = std::find_if(rows_.begin(), rows_.end(),
                                   [&](const PassRow &row) { return row.Satellite == selected && row.Los >= now; });
    const int current = table_->currentRow();
    const PassRow *highlighted = current >= 0 && current < static_cast<int>(rows_.size()) ? &rows_[current] : nullptr;
    const PassRow *livePass = live == rows_.end() ? nullptr : &*live;
    // A highlighted row wins over the live pass.
    const PassRow *shown = highlighted ? highlighted : livePass;

    std::optional<QPointF> here;
    // Elements with zero mean motion give no position.
    if (const NamedElements *s = satellite(selected); s && s->Elements.MeanMotion != 0) {
        const QPointF position = SkyPositionAt(s->Elements, input_.site(), now);
        // The position is marked only while the satellite is above the horizon.
        if (position.y() > 0)
            here = position;
    }
    sky_->setPosition(here);
    const std::optional<AzEl> antenna = input_.antennaDirection();
    sky_->setAntenna(antenna ? std::optional(QPointF(antenna->azimuth, antenna->elevation)) : std::nullopt);
    const auto setCaption = [&](const QString &caption) { sky_->setCaption(caption + AntennaCaption(antenna)); };
    // Without any pass, both tracks are cleared and the caption names the selected satellite.
    if (!shown) {
        sky_->setPass({});
        sky_->setLivePass({});
        setCaption(QStringLiteral("%1: no pass in the next 24 h").arg(selectedName));
        return;
    }
    sky_->setPass(skyPassOf(*shown));
    // The live pass is drawn faintly only when another pass is being shown; otherwise the faint
    // track is cleared.
    sky_->setLivePass(livePass && livePass != shown ? skyPassOf(*livePass) : SkyPass{});
    // Three captions: another pass shown (its AOS or "up all day", and its max elevation); the
    // live pass with the satellite up (its elevation and azimuth now); the live pass with the
    // satellite below the horizon (its next AOS).
    if (shown != livePass) {
        const QString name = EightBitText(shown->Satellite);
        setCaption(shown->UpThroughout()
                             ? QStringLiteral("%1  up all day  max El %2").arg(name, DegreesText(shown->MaxElevation, 1))
                             : QStringLiteral("%1  AOS %2 UTC  max El %3")
                                   .arg(name, AosText(*shown), DegreesText(shown->MaxElevation, 1)));
    } else if (here) {
        setCaption(QStringLiteral("%1%2  El %3  Az %4")
                             .arg(selectedName, shown->UpThroughout() ? QStringLiteral("  ") + UpAllDay : QString(),
                                  DegreesText(here->y(), 1), AzimuthText(here->x())));
    } else {
        setCaption(QStringLiteral("%1  next AOS %2 UTC").arg(selectedName, AosText(*shown)));
    }
}

const SkyPass &PassesWindow::skyPassOf(const PassRow &row)
{
    // Returned for a satellite with no elements. This result is not cached, so the lookup runs
    // again on the next call.
    static const SkyPass none;
    // LOS is part of the key, so two passes that share a satellite and an AOS are still kept
    // apart.
    const auto key = std::tuple(row.Satellite, row.Aos, row.Los);
    if (const auto kept = skyPasses_.find(key); kept != skyPasses_.end())
        return kept->second;
    const NamedElements *s = satellite(row.Satellite);
    if (!s)
        return none;
    // std::map keeps the returned reference valid until showSearch clears the cache.
    return skyPasses_.emplace(key, SkyPassOf(row, s->Elements, input_.site())).first->second;
}

const NamedElements *PassesWindow::satellite(const std::string &name) const
{
    // Linear search by name; the first match wins.
    const auto found = std::find_if(satellites_.begin(), satellites_.end(),
                                    [&](const NamedElements &s) { return s.Name == name; });
    return found == satellites_.end() ? nullptr : &*found;
}

void PassesWindow::chooseRow(int row)
{
    // Ignores -1, which Return or Enter send when no row is current.
    if (row >= 0 && row < static_cast<int>(rows_.size()))
        emit satelliteChosen(EightBitText(rows_[row].Satellite));
}
