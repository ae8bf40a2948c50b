#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>
#include <optional>

// Colours are 0xRRGGBB.
using Rgb = quint32;

// The statistics table behind the chart: row 0 names, row 1 values, columns 0 to 6.
// A cell is empty (invalid QVariant), a text or a number.
using ChartData = std::array<std::array<QVariant, 7>, 2>;

// The fill colours of chart series 1 to 5.
inline constexpr std::array<Rgb, 5> ChartSeriesColours = {0x0066CC, 0x006666, 0x009900, 0xCC0066, 0x808080};

// What the window shows, by the names of its elements. The station writes these values and emits
// `Station::changed`; the window copies them onto its widgets and decides nothing itself. The
// three panes (Text3, Text1, RichTextBox1) are streams and are not held here.
struct DisplayModel {
    QString Form1Caption;

    bool Check1 = true;   // "filter if the satellite is not visible"
    bool Check2 = false;  // "start soundmodem automatically"
    bool Check3 = false;  // "suppress output"
    bool Check4 = false;  // uploads allowed
    bool Check5 = false;  // "TCP client"
    QString Check4Caption = QStringLiteral("allow data transfer");

    Rgb Shape2 = 0xC0C0C0; // connection lamp
    QString Label2;        // connection line

    QStringList Combo1Items; // sorted satellite names
    QString Combo1Text;      // the name shown

    QString Frame3Caption = QStringLiteral("Satellite");
    QString Label12;       // UTC date and time of the tracking cycle
    QString Label10;       // azimuth, elevation, Sun, sub-satellite point
    bool Label10Bold = false;
    Rgb Label10Colour = 0x000000;
    QString Label9;        // element-set age or the uploader's wait text
    QString Label16;       // reception summary
    QString Label7;        // status line
    QString Label3;        // file status line

    ChartData Chart;

    // Window position from conf.ini in twips; empty keeps the built-in position.
    std::optional<int> WindowLeft;
    std::optional<int> WindowTop;

    // Status texts that have no place on the visible window.
    QString Label1;  // AX.25 addresses of the last frame
    QString Label4;  // total bytes
    QString Label5;  // soundmodem command line or "no soundmodem found"
    QString Label6;  // catalogue check progress
    QString Label8;  // satellite and soundmodem command
    QString Label13; // arrival count
    QString Label14; // size of the last arrival
    QString Label15; // bytes added to the log file
    QStringList List2; // catalogue check report
};
