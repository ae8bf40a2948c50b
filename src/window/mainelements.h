#pragma once

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QWidget;
class StatisticsChart;

// The elements of the main window, by their names. Built at their places with their texts, fonts
// and colours; what they show later comes from the station.
struct MainElements {
    QCheckBox *Check5;
    QFrame *Shape2;
    QLabel *Label2;
    QComboBox *Combo1;
    QTabWidget *SSTab1;

    // Tab "Tellwick"
    QPlainTextEdit *RichTextBox1;
    QLabel *Label12;
    QGroupBox *Frame3;
    QLabel *Label10;
    QLabel *Label9;
    QCheckBox *Check1;
    QCheckBox *Check2;
    QCheckBox *Check3;
    QLabel *Label16;
    QLabel *HealthLine; // the station's health: OK, or what is wrong

    // Tab "TLM Forwarder"
    QCheckBox *Check4;
    QPushButton *Command2;
    QGroupBox *Frame5;
    StatisticsChart *MSChart1;
    QLabel *Label7;
    QPlainTextEdit *Text3;

    // Tab "Debug"
    QPlainTextEdit *Text1;

    QLabel *Label3;

    // Below Label3, shown only when switched on: the antenna rotator's and the radio's lines.
    QLabel *RotatorLine;
    QLabel *RadioLine;
    QLabel *UplinkLine;
};

// The window's area below the menu bar, in twips; each line shown below Label3 adds a step.
inline constexpr int ClientWidthTwips = 11340;
inline constexpr int ClientHeightTwips = 6390;
inline constexpr int DeviceLinesTopTwips = 6300;
inline constexpr int DeviceLineStepTwips = 240;

// Builds every element on `client`, the window's area below the menu bar.
MainElements BuildMainElements(QWidget *client);
