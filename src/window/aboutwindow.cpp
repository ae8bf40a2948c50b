/*
 * Builds a fixed-size, white information dialog: a title, a framed version line, a wrapped
 * description, credit and contact lines, a grey disclaimer and two pictures in a right-hand
 * column, all placed by twip coordinates converted through TwipsRect.
 */
#include "window/aboutwindow.h"

#include "window/pictures.h"
#include "station/version.h"
#include "window/windowstyle.h"

#include <QGroupBox>
#include <QLabel>

namespace {

// Labels show plain text, so any markup-like characters in the text appear as typed.
QLabel *AddLabel(QWidget *parent, const char *name, const QString &text, QRect place)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::PlainText);
    label->setGeometry(place);
    return label;
}

} // namespace

// The customised hints leave only a title bar and a close button, without minimise or maximise
// buttons.
AboutWindow::AboutWindow(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("Info"));
    setWindowTitle(QStringLiteral("Info"));
    setWindowIcon(ProgramIcon());
    setFont(SansFont(8.25));
    SetFillColour(*this, Qt::white);
    // Only the size of the twip rectangle is used, fixing the dialog so it cannot be resized.
    setFixedSize(TwipsRect(0, 0, 6555, 4950).size());

    AddLabel(this, "Label1", QStringLiteral("Tellwick plus"), TwipsRect(240, 240, 4200, 450))
        ->setFont(SansFont(13.5));

    auto *frame = new QGroupBox(this);
    frame->setObjectName(QStringLiteral("Frame1"));
    frame->setGeometry(TwipsRect(240, 840, 4200, 720));
    // The version label is a child of the group box, so its place is measured from the frame's
    // corner, not the dialog's.
    QLabel *version = AddLabel(frame, "Label2",
                               QStringLiteral("Version ") + TellwickVersion + QStringLiteral("    (")
                                   + TellwickVersionDate + QStringLiteral(")"),
                               TwipsRect(120, 240, 3960, 300));
    version->setAlignment(Qt::AlignCenter);

    QLabel *purpose = AddLabel(
        this, "Label3",
        QStringLiteral("Receives the frames of amateur-radio satellites from a soundmodem, logs "
                       "them, tracks the satellite and forwards its telemetry to the telemetry "
                       "server."),
        TwipsRect(240, 1800, 4200, 900));
    purpose->setWordWrap(true);
    AddLabel(this, "Label4", QStringLiteral("Made by the Tellwick team."),
             TwipsRect(240, 2820, 4200, 255));
    AddLabel(this, "Label5", QStringLiteral("Questions and reports: tellwick@example.org"),
             TwipsRect(240, 3120, 4200, 255));
    QLabel *disclaimer = AddLabel(
        this, "Label6",
        QStringLiteral("This program comes without any warranty. Use it at your own risk and "
                       "within the terms of your licence."),
        TwipsRect(240, 3720, 4200, 900));
    disclaimer->setWordWrap(true);
    SetTextColour(*disclaimer, QColor(0x80, 0x80, 0x80));

    // Both pictures share the same left edge, one above the other in the right-hand column.
    auto *satellite = new SatellitePicture(this);
    satellite->setObjectName(QStringLiteral("Image1"));
    satellite->setGeometry(TwipsRect(4680, 240, 1680, 1680));
    auto *antenna = new AntennaPicture(this);
    antenna->setObjectName(QStringLiteral("Image2"));
    antenna->setGeometry(TwipsRect(4680, 2400, 1680, 2280));
}
