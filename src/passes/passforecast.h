#pragma once

#include "common/displaytext.h"
#include "passes/passesinput.h"
#include "track/passtable.h"

#include <QDateTime>
#include <QFutureWatcher>
#include <QList>
#include <QPointF>
#include <QString>
#include <QTimer>

#include <optional>
#include <vector>

// The coming passes of the watched satellites, those that rise within the next 24 hours, for every
// face that shows them; each with its real AOS and LOS when it is in progress now or sets after the
// 24 hours, as long as it is not up for hours on end. The search runs on a worker thread on copies
// of its inputs, at once, again every 10 minutes and whenever the element sets change, so nobody
// ever waits for it.
class PassForecast : public QObject {
    Q_OBJECT
public:
    explicit PassForecast(const PassesInput &input, QObject *parent = nullptr);

    // Passes not yet over when the search ran, by AOS.
    const std::vector<PassRow> &rows() const { return rows_; }

public slots:
    // New element sets: search again at once.
    void elementSetsChanged();

signals:
    // A search ended and rows() holds its result.
    void updated();

private:
    void tick();
    void startSearch();
    void takeResult();

    const PassesInput &input_;
    QTimer tick_;
    QFutureWatcher<std::vector<PassRow>> search_;
    std::vector<PassRow> rows_;
    QDateTime nextSearch_;
    bool searchAgain_ = false; // element sets changed while a search ran
};

// The sky as the faces draw it: the selected satellite's pass in progress or its next one as
// (azimuth, elevation) points, where the satellite stands while it is up, where the antenna looks
// when a rotator reports it, and a caption.
struct SkyPicture {
    QList<QPointF> track;
    std::optional<QPointF> position;
    QString caption;
    std::optional<QPointF> antenna{};
};

SkyPicture SelectedSatelliteSky(const std::vector<PassRow> &rows, const PassesInput &input, UtcSeconds now);

// "  antenna El 40.0° Az 135°" to follow a sky caption; empty without a rotator's reading.
QString AntennaCaption(const std::optional<AzEl> &antenna);

// Where a satellite stands at `t`, as (azimuth, elevation) in degrees.
QPointF SkyPositionAt(const OrbitalElements &elements, const StationSite &site, UtcSeconds t);

// A pass's track from its AOS to its LOS as (azimuth, elevation) points. A pass the search found up
// at one of its ends (a geostationary satellite up all day) is drawn as far as it was found: its
// track never starts or ends on the horizon where the satellite was not.
QList<QPointF> PassTrack(const Pass &pass, const OrbitalElements &elements, const StationSite &site);

// The texts of a pass table, the same on every face.
QString PassDurationText(UtcSeconds seconds);    // "m:ss", from an hour "h:mm:ss"
