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

// What the window shows, by the names of its elements: a screenshot, the code and the widgets'
// object names all use them. The station writes these values and emits `Station::changed`; the
// window copies them onto its widgets and decides nothing itself. The three panes are streams and
// are not held here.
//
//   element        what it shows
//   Form1Caption   window title: program, version and telemetry server
//   Check1..Check5 the operator's switches (OperatorSwitches): hold back below the horizon, start
//                  the soundmodem, suppress the frame dump, uploads allowed, TCP client
//   Shape2, Label2 connection lamp and connection line
//   Combo1         satellite list
//   Frame3         the tracking frame, captioned with the station's call sign
//   Label12        date line of the tracking cycle
//   Label10        look-angle line (azimuth, elevation, Sun, sub-satellite point)
//   Label9         element-set age, or the uploader's wait text
//   Label16        reception summary
//   Label7         status line (counters and queue)
//   Label3         file status line
//   Text3          event log pane (newest first)
//   Text1          frame list pane
//   RichTextBox1   frame pane (hex dumps or stars)
//   MSChart1       statistics chart (Chart)
// and, below Label3, when switched on: the antenna rotator's line and the radio's lines.
struct DisplayModel {
    QString Form1Caption;

    bool Check1 = true;
    bool Check2 = false;
    bool Check3 = false;
    bool Check4 = false;
    bool Check5 = false;
    QString Check4Caption = QStringLiteral("allow data transfer");

    Rgb Shape2 = 0xC0C0C0;
    QString Label2;

    QStringList Combo1Items; // sorted satellite names
    QString Combo1Text;      // the name shown

    QString Frame3Caption = QStringLiteral("Satellite");
    QString Label12;
    QString Label10;
    bool Label10Bold = false;
    Rgb Label10Colour = 0x000000;
    QString Label9;
    QString Label16;
    QString Label7;
    QString Label7ToolTip; // the upload endpoints' status, one line each
    QString Label3;

    ChartData Chart;

    QString RotatorLine; // empty: no rotator
    QString RadioLine;   // empty: no radio
    QString UplinkLine;  // empty: no uplink radio

    // Window position from conf.ini in twips; empty keeps the built-in position.
    std::optional<int> WindowLeft;
    std::optional<int> WindowTop;
};
