#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

// A strict reader of the Prometheus text exposition format (0.0.4), stricter than a scraper: every
// family needs # HELP and # TYPE before its samples, samples of a family stay together, no series
// twice, no blank or other comment lines, counters named *_total and never negative, valid UTF-8
// and a final line feed. Tests read the page's /metrics with it.
struct MetricSample {
    QMap<QString, QString> labels;
    double value = 0;
};

struct MetricFamily {
    QString type;
    QString help;
    QList<MetricSample> samples;
};

struct MetricsDocument {
    QMap<QString, MetricFamily> families;
    QString error; // "line N: what", empty when the text is well formed

    // The value of the one sample of `name` whose labels include `labels`.
    std::optional<double> value(const QString &name, const QMap<QString, QString> &labels = {}) const;
};

MetricsDocument ReadMetrics(const QByteArray &text);
