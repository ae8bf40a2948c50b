#pragma once

#include "statuspage/statussnapshot.h"

#include <QTimeZone>

// A snapshot with every text field set to `text`, every list holding entries, and numbers that
// can be told apart.
inline StatusSnapshot SnapshotWithText(const QString &text)
{
    const QDateTime t0(QDate(2026, 3, 1), QTime(12, 0, 0, 250), QTimeZone::utc());
    StatusSnapshot s;
    s.generated = t0;
    s.version = QStringLiteral("1.4.2");
    s.callSign = text;
    s.latitude = 52.52;
    s.longitude = -13.4;
    s.heightMetres = 35;
    s.stationDir = text;
    s.kissRemote = text;
    s.kissState = text;
    s.kissConnected = true;
    s.connectionLine = text;
    s.satellite = text;
    s.noradId = text;
    s.azimuth = 123.45;
    s.elevation = 12.5;
    s.elementAgeDays = 2.5;
    s.holdBackBelowHorizon = true;
    s.uploadAllowed = true;
    s.received = 17;
    s.logged = 15;
    s.heldBack = 2;
    s.uploaded = 11;
    s.refused = 1;
    s.queued = 3;
    s.lastFrame = t0.addSecs(-4);
    s.endpoints = {EndpointSummary{text, 11, 1, 2, 3, text, t0.addSecs(-10), 4.5, text},
                   EndpointSummary{QStringLiteral("https://team.example/receiver.php"), 5, 0, 0, 0, QStringLiteral("200"),
                                   t0.addSecs(-20), 0, {}}};
    for (int i = 0; i < 3; ++i)
        s.frames.append(FrameSummary{t0.addMSecs(-1000 * i), 20 + i, text, text, text, text});
    s.passes = {PassSummary{text, t0.addSecs(-60), t0.addSecs(540), t0.addSecs(240), 45.25, 10, 200, true}};
    s.skyTrack = {{10, 0}, {100, 45}, {200, 0}};
    s.skyPosition = SkyPoint{100, 45};
    s.skyCaption = text;
    s.equipment = {EquipmentLine{text, true, text}};
    s.process = ProcessSummary{12.5, 12345678, 9, t0.addSecs(-3600), QStringLiteral("6.4.2")};
    s.health.problems = {{HealthLevel::Problem, text}, {HealthLevel::Warning, text}};
    return s;
}

// Texts from outside that must stay text: markup, quotes, placeholders, controls, 8-bit bytes
// (as the station's files give them: one character per byte), a lone surrogate, line breaks.
inline const QList<QString> &HostileTexts()
{
    static const QList<QString> texts = {
        QStringLiteral("<script>alert(1)</script>"),
        QStringLiteral("\"'&<>"),
        QStringLiteral("</svg><img src=x onerror=alert(1)>"),
        QStringLiteral("%1 %2 %L1"),
        QString::fromLatin1("\x00\x01\x07\x1b[31m\x7f", 8),
        QString::fromLatin1("\xe9\xff\x80\x9f\xa0"),
        QString(QChar(0xD800)) + QStringLiteral("x") + QChar(0xFFFF),
        QStringLiteral("a\r\nb\u2028c"),
        QStringLiteral("--><!--"),
    };
    return texts;
}
