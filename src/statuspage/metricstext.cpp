/*
 * Renders the snapshot as text in the Prometheus exposition format. Families collects, in call
 * order, each metric family's HELP and TYPE lines followed by its sample lines; MetricsText adds
 * the main families itself and then hands groups to AddBacklog, AddRotator, AddRadios and
 * AddProcess. Every family is added unconditionally, so its header always appears; an unknown
 * figure only leaves that family without samples. Labels builds the braces, with values passed
 * through MetricsLabelValue, and timestamps are seconds since the epoch as doubles that keep
 * milliseconds.
 */
#include "statuspage/metricstext.h"

#include "statuspage/webtext.h"

#include <QList>

#include <cmath>
#include <functional>

namespace {

// Holds one sample line's label block, already rendered with its braces, and its value; an empty
// block gives an unlabelled line.
struct Sample {
    QByteArray labels; // `{name="value",...}` or empty
    double value;
};

class Families {
public:
    // Writes the two header lines, then one line per sample as name, labels, a space and the
    // value; an empty list leaves just the header.
    void add(const char *name, const char *type, const char *help, const QList<Sample> &samples)
    {
        out_ += QByteArray("# HELP ") + name + ' ' + help + "\n# TYPE " + name + ' ' + type + '\n';
        for (const Sample &s : samples)
            out_ += name + s.labels + ' ' + Value(s.value) + '\n';
    }
    void add(const char *name, const char *type, const char *help, double value)
    {
        // The single-value form wraps the value as one unlabelled sample.
        add(name, type, help, QList<Sample>{{{}, value}});
    }
    QByteArray text() const { return out_; }

private:
    static QByteArray Value(double v)
    {
        // NaN and the infinities are spelled "NaN", "+Inf" and "-Inf" as the format requires.
        if (std::isnan(v))
            return "NaN";
        if (std::isinf(v))
            return v > 0 ? "+Inf" : "-Inf";
        // Whole numbers print without a decimal point (42.0 gives "42"); the 1e15 bound keeps the
        // qint64 cast in range, so larger whole values take the 'g' branch (2e15 gives "2e+15").
        if (v == std::floor(v) && std::fabs(v) < 1e15)
            return QByteArray::number(qint64(v));
        return QByteArray::number(v, 'g', 15); // a timestamp's milliseconds included
    }

    QByteArray out_;
};

QByteArray Labels(std::initializer_list<std::pair<const char *, QString>> labels)
{
    QByteArray out = "{";
    for (const auto &[name, value] : labels) {
        // A comma goes before every pair except the first, since only the first sees nothing past
        // "{": one pair gives {link="uplink"}.
        if (out.size() > 1)
            out += ',';
        out += name + QByteArray("=\"") + MetricsLabelValue(value) + '"';
    }
    return out + '}';
}

// One sample per endpoint, labelled by its URL; with no endpoints the family keeps only its
// header.
QList<Sample> PerEndpoint(const QList<EndpointSummary> &endpoints, const std::function<double(const EndpointSummary &)> &value)
{
    QList<Sample> samples;
    for (const EndpointSummary &e : endpoints)
        samples << Sample{Labels({{"endpoint", e.url}}), value(e)};
    return samples;
}

QList<Sample> Optional(const std::optional<double> &value)
{
    // An unknown figure becomes an empty sample list, not a zero.
    return value ? QList<Sample>{{{}, *value}} : QList<Sample>{};
}

std::optional<double> Timestamp(const std::optional<QDateTime> &time)
{
    // Milliseconds divided by 1000 keep the fraction, so 1500 ms gives 1.5; a missing or invalid
    // time counts as unknown.
    return time && time->isValid() ? std::optional<double>(double(time->toMSecsSinceEpoch()) / 1000) : std::nullopt;
}

// The selected satellite's pass in progress, else its next one.
std::optional<PassSummary> NextPass(const StatusSnapshot &s)
{
    // The first pass in list order for the selected satellite whose LOS is not before the snapshot
    // time wins, so it is the next pass when s.passes is ordered by time.
    for (const PassSummary &pass : s.passes)
        if (pass.satellite == s.satellite && pass.los >= s.generated)
            return pass;
    return std::nullopt;
}

void AddProcess(Families &f, const ProcessSummary &p)
{
    // These families use the standard process_* names without the tellwick_ prefix; each unknown
    // figure leaves its family empty.
    f.add("process_cpu_seconds_total", "counter", "User and system CPU time spent in seconds.", Optional(p.cpuSeconds));
    f.add("process_resident_memory_bytes", "gauge", "Resident memory size in bytes.", Optional(p.residentBytes));
    f.add("process_open_fds", "gauge", "Number of open file descriptors.", Optional(p.openFiles));
    f.add("process_start_time_seconds", "gauge", "Start time of the process since unix epoch in seconds.",
          Optional(Timestamp(p.started)));
}

void AddBacklog(Families &f, const StatusSnapshot &s)
{
    f.add("tellwick_uploads_dropped_total", "counter",
          "Requests dropped for want of room in the upload queue; from 0 again at CLR and at a selection, as the "
          "status line counts them.",
          double(s.dropped));
    // The lambda takes a pointer to a BacklogOnDisk member, so the three disk families share it;
    // without a backlog all three stay empty.
    const auto onDisk = [&s](qint64 BacklogOnDisk::*figure) {
        return Optional(s.backlog ? std::optional<double>(double((*s.backlog).*figure)) : std::nullopt);
    };
    f.add("tellwick_upload_backlog_disk_requests", "gauge", "Requests of the upload queue waiting on disk only.",
          onDisk(&BacklogOnDisk::requests));
    f.add("tellwick_upload_backlog_disk_bytes", "gauge", "Bytes of the upload queue's files on disk.",
          onDisk(&BacklogOnDisk::bytes));
    f.add("tellwick_upload_backlog_disk_limit_bytes", "gauge",
          "Room the upload queue may take on disk; past it the oldest requests are dropped.", onDisk(&BacklogOnDisk::capBytes));
}

void AddRotator(Families &f, const std::optional<RotatorFigures> &r)
{
    // Without a rotator, every rotator family gets no samples; with one, connected and errors
    // always get a value, while azimuth, elevation and pointing error need the rotator's reading.
    const auto sample = [&r](const std::function<std::optional<double>(const RotatorFigures &)> &figure) {
        return Optional(r ? figure(*r) : std::nullopt);
    };
    f.add("tellwick_rotator_connected", "gauge", "1 while the rotator's daemon answers.",
          sample([](const RotatorFigures &r) { return r.answering ? 1.0 : 0.0; }));
    f.add("tellwick_rotator_azimuth_degrees", "gauge", "Azimuth the antenna looks at, as the rotator reports it.",
          sample([](const RotatorFigures &r) { return r.antenna ? std::optional<double>(r.antenna->azimuth) : std::nullopt; }));
    f.add("tellwick_rotator_elevation_degrees", "gauge", "Elevation the antenna looks at, as the rotator reports it.",
          sample([](const RotatorFigures &r) { return r.antenna ? std::optional<double>(r.antenna->elevation) : std::nullopt; }));
    f.add("tellwick_rotator_pointing_error_degrees", "gauge",
          "Angle on the sky between where the rotator reports it looks and where it was sent.",
          sample([](const RotatorFigures &r) { return r.pointingError; }));
    f.add("tellwick_rotator_errors_total", "counter", "Errors the rotator's daemon returned.",
          sample([](const RotatorFigures &r) { return double(r.errors); }));
}

void AddRadios(Families &f, const QList<RadioFigures> &radios)
{
    // Each radio is labelled link="uplink" or link="downlink"; a radio whose figure is unknown is
    // skipped in that family alone.
    const auto samples = [&radios](const std::function<std::optional<double>(const RadioFigures &)> &figure) {
        QList<Sample> out;
        for (const RadioFigures &r : radios)
            if (const std::optional<double> value = figure(r))
                out << Sample{Labels({{"link", r.uplink ? QStringLiteral("uplink") : QStringLiteral("downlink")}}), *value};
        return out;
    };
    f.add("tellwick_radio_connected", "gauge", "1 while the radio's daemon answers (downlink: the receiver).",
          samples([](const RadioFigures &r) { return r.answering ? 1.0 : 0.0; }));
    f.add("tellwick_radio_dial_frequency_hertz", "gauge", "The radio's dial, as it reports it.",
          samples([](const RadioFigures &r) { return r.dialHz ? std::optional<double>(double(*r.dialHz)) : std::nullopt; }));
    f.add("tellwick_radio_doppler_shift_hertz", "gauge", "The Doppler shift the dial is tuned for, while the satellite is up.",
          samples([](const RadioFigures &r) { return r.dopplerHz; }));
    f.add("tellwick_radio_errors_total", "counter", "Errors the radio's daemon returned.",
          samples([](const RadioFigures &r) { return double(r.errors); }));
}

} // namespace

QByteArray MetricsText(const StatusSnapshot &s)
{
    Families f;
    // Info families carry their facts as labels on a sample of constant value 1.
    f.add("tellwick_info", "gauge", "The program's version and the station's call sign.",
          {{Labels({{"version", s.version}, {"call", s.callSign}}), 1}});
    f.add("tellwick_build_info", "gauge", "The program's version and the Qt it runs with.",
          {{Labels({{"version", s.version}, {"qt_version", s.process.qtVersion}}), 1}});
    f.add("tellwick_frames_received_total", "counter", "Frames received from the soundmodem.", double(s.received));
    f.add("tellwick_frames_logged_total", "counter", "Frames written to the KISS log files.", double(s.logged));
    f.add("tellwick_frames_held_back_total", "counter",
          "Frames held back (neither logged nor uploaded) while the satellite was below the horizon.", double(s.heldBack));
    // The five causes go out as one family with a cause label each, so their sum is every frame
    // not passed on.
    f.add("tellwick_frames_not_passed_total", "counter",
          "Frames held back or logged and not forwarded, by cause (no_satellite, below_horizon: held back; uploads_off, "
          "no_server, no_norad: logged, not forwarded).",
          QList<Sample>{{Labels({{"cause", QStringLiteral("no_satellite")}}), double(s.held.noSatellite)},
                        {Labels({{"cause", QStringLiteral("below_horizon")}}), double(s.held.belowHorizon)},
                        {Labels({{"cause", QStringLiteral("uploads_off")}}), double(s.held.uploadsOff)},
                        {Labels({{"cause", QStringLiteral("no_server")}}), double(s.held.noServer)},
                        {Labels({{"cause", QStringLiteral("no_norad")}}), double(s.held.noNorad)}});
    f.add("tellwick_uploads_refused_kept", "gauge",
          "Requests the server refused for good, kept in upload-refused/ for tellwick --resend-refused.", double(s.refusedKept));
    f.add("tellwick_uploads_accepted_total", "counter", "Posts an endpoint accepted.",
          PerEndpoint(s.endpoints, [](const EndpointSummary &e) { return double(e.accepted); }));
    f.add("tellwick_uploads_refused_total", "counter", "Posts an endpoint refused; they are not sent again.",
          PerEndpoint(s.endpoints, [](const EndpointSummary &e) { return double(e.refused); }));
    f.add("tellwick_uploads_retried_total", "counter", "Posts that failed for a while and went out again.",
          PerEndpoint(s.endpoints, [](const EndpointSummary &e) { return double(e.retried); }));
    f.add("tellwick_upload_endpoint_queued", "gauge", "Requests waiting for an endpoint.",
          PerEndpoint(s.endpoints, [](const EndpointSummary &e) { return double(e.queued); }));
    f.add("tellwick_upload_backoff_seconds", "gauge", "Pause left before an endpoint is tried again.",
          PerEndpoint(s.endpoints, [](const EndpointSummary &e) { return e.backoffSeconds; }));
    f.add("tellwick_upload_queue_length", "gauge", "Requests in the upload queue.", double(s.queued));
    f.add("tellwick_kiss_connected", "gauge", "1 while the KISS connection to the soundmodem is open.",
          s.kissConnected ? 1 : 0);
    // With no satellite selected, the family keeps only its header.
    f.add("tellwick_satellite_info", "gauge", "The selected satellite.",
          s.satellite.isEmpty() ? QList<Sample>{}
                                : QList<Sample>{{Labels({{"satellite", s.satellite}, {"norad", s.noradId}}), 1}});
    f.add("tellwick_satellite_elevation_degrees", "gauge", "Elevation of the selected satellite.", Optional(s.elevation));
    f.add("tellwick_satellite_azimuth_degrees", "gauge", "Azimuth of the selected satellite.", Optional(s.azimuth));
    f.add("tellwick_element_set_epoch_timestamp_seconds", "gauge", "Epoch of the selected satellite's element set.",
          Optional(s.elementAgeDays ? Timestamp(s.generated.addMSecs(-qint64(*s.elementAgeDays * 86400000))) : std::nullopt));
    f.add("tellwick_last_frame_timestamp_seconds", "gauge", "When the last frame arrived.", Optional(Timestamp(s.lastFrame)));
    // One lookup feeds both AOS and LOS, so the two always describe the same pass.
    const std::optional<PassSummary> pass = NextPass(s);
    f.add("tellwick_next_pass_aos_timestamp_seconds", "gauge",
          "Acquisition of signal of the selected satellite's pass in progress, else its next one.",
          Optional(pass ? Timestamp(pass->aos) : std::nullopt));
    f.add("tellwick_next_pass_los_timestamp_seconds", "gauge",
          "Loss of signal of the selected satellite's pass in progress, else its next one.",
          Optional(pass ? Timestamp(pass->los) : std::nullopt));
    // The grouped families follow the main ones in this order, which is the order they appear in
    // the output.
    AddBacklog(f, s);
    AddRotator(f, s.rotator);
    AddRadios(f, s.radios);
    AddProcess(f, s.process);
    return f.text();
}
