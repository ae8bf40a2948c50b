/*
 * Creates the main window's widgets at fixed twip positions and returns them in one MainElements
 * struct for the caller to wire up. The top row holds a check box, a small indicator frame, a
 * status label and a combo box; below sits a three-tab control whose elements are built on layers
 * laid over the whole control, with only the open tab's layer shown. A status line and three
 * device lines sit under the tabs, the device lines hidden at first. Every check box found under
 * the client, on the layers included, finally gets one shared style.
 */
#include "window/mainelements.h"

#include "window/statisticschart.h"
#include "window/textpanes.h"
#include "window/windowstyle.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>

namespace {

const QColor Grey(0x80, 0x80, 0x80);
const QColor Silver(0xC0, 0xC0, 0xC0);

// Names and places any widget type and returns it with its own type, so the caller can go on
// setting it up.
template <class Widget>
Widget *Place(Widget *widget, const char *name, QRect place)
{
    widget->setObjectName(QLatin1String(name));
    widget->setGeometry(place);
    return widget;
}

QLabel *MakeLabel(QWidget *parent, const char *name, QRect place,
                  Qt::Alignment alignment = Qt::AlignLeft)
{
    auto *label = Place(new QLabel(parent), name, place);
    label->setTextFormat(Qt::PlainText);
    // Text is always top-aligned, whatever horizontal alignment is asked for.
    label->setAlignment(alignment | Qt::AlignTop);
    return label;
}

QCheckBox *MakeCheck(QWidget *parent, const char *name, const QString &text, QRect place,
                     bool ticked = false)
{
    auto *box = Place(new QCheckBox(text, parent), name, place);
    box->setChecked(ticked);
    return box;
}

QGroupBox *MakeFrame(QWidget *parent, const char *name, const QString &caption, QRect place)
{
    auto *frame = Place(new QGroupBox(caption, parent), name, place);
    frame->setStyleSheet(FrameStyleSheet);
    frame->setFont(SansFont(8.25, true));
    SetTextColour(*frame, Grey);
    return frame;
}

// A pane that grows at its end and drops its oldest lines at the top beyond the bound.
QPlainTextEdit *MakeGrowingPane(QWidget *parent, const char *name, QRect place)
{
    auto *pane = Place(new QPlainTextEdit(parent), name, place);
    // Past PaneLineLimit blocks the first ones are removed, which is why this pane must grow at
    // its end.
    pane->setMaximumBlockCount(PaneLineLimit);
    pane->setFont(MonoFont(8.25));
    return pane;
}

// A pane with both scroll bars always there and no wrapping, as the operator knows them.
void ShowBothScrollBars(QPlainTextEdit *pane)
{
    pane->setLineWrapMode(QPlainTextEdit::NoWrap);
    pane->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    pane->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

// The places of a tab's elements are measured from the corner of the whole tab control, tab row
// included. So each tab's elements sit on a layer over the whole control, shown while that tab is
// open, and the tab row stays on top of the layers.
QWidget *AddTab(QTabWidget *tabs, const QString &caption)
{
    auto *page = new QWidget;
    SetFillColour(*page, WindowColour); // the style would paint tab pages a lighter grey
    tabs->addTab(page, caption);
    // The page added to the tab control stays empty; this layer, a child of the tab control
    // itself, holds the tab's elements.
    auto *layer = new QWidget(tabs);
    // Layer names end in the tab's index, 0 for the first tab added.
    layer->setObjectName(QStringLiteral("SSTab1Layer%1").arg(tabs->count() - 1));
    layer->setGeometry(tabs->rect());
    return layer;
}

void ShowLayerOfOpenTab(QTabWidget *tabs, const QList<QWidget *> &layers)
{
    // The lambda holds its own copy of the layer list, so it keeps working after the caller's list
    // is gone.
    auto showOpen = [layers](int open) {
        for (int i = 0; i < layers.size(); ++i)
            layers[i]->setVisible(i == open);
    };
    QObject::connect(tabs, &QTabWidget::currentChanged, tabs, showOpen);
    // The layers are created after the tab bar as siblings and so stack above it; raising the bar
    // brings the tab row back on top.
    tabs->tabBar()->raise();
    tabs->setCurrentIndex(0);
    // The first addTab already made index 0 current, so setCurrentIndex(0) emits no signal and the
    // first layer has to be shown directly.
    showOpen(0);
}

void BuildTellwickTab(QWidget *tab, MainElements &e)
{
    e.RichTextBox1 = MakeGrowingPane(tab, "RichTextBox1", TwipsRect(120, 480, 5895, 4815));
    e.RichTextBox1->setReadOnly(true);
    // The caret stays visible and movable: a click decides where the next frame goes.
    e.RichTextBox1->setTextInteractionFlags(Qt::TextSelectableByMouse
                                            | Qt::TextSelectableByKeyboard);

    e.Label12 = MakeLabel(tab, "Label12", TwipsRect(6120, 480, 4575, 255));
    e.Label12->setFont(SansFont(9.75));
    SetTextColour(*e.Label12, QColor(0x00, 0x00, 0xFF));

    e.Frame3 = MakeFrame(tab, "Frame3", QStringLiteral("Satellite"), TwipsRect(6120, 840, 4935, 735));
    // Label10 is a child of Frame3, so its rectangle is measured from the frame's corner.
    e.Label10 = MakeLabel(e.Frame3, "Label10", TwipsRect(120, 360, 4695, 255));
    e.Label10->setFont(SansFont(8.25));
    SetTextColour(*e.Label10, Qt::black);

    e.Label9 = MakeLabel(tab, "Label9", TwipsRect(9000, 1680, 1935, 255), Qt::AlignRight);
    SetTextColour(*e.Label9, Silver);

    // Only the visibility filter starts ticked; the other two start clear.
    e.Check1 = MakeCheck(tab, "Check1", QStringLiteral("filter if the satellite is not visible"),
                         TwipsRect(6120, 2040, 2895, 255), true);
    e.Check2 = MakeCheck(tab, "Check2", QStringLiteral("start soundmodem automatically"),
                         TwipsRect(6120, 2280, 3255, 195));
    e.Check3 = MakeCheck(tab, "Check3", QStringLiteral("suppress output"),
                         TwipsRect(6120, 2520, 2655, 195));

    e.Label16 = MakeLabel(tab, "Label16", TwipsRect(6120, 2880, 4935, 2055));
    e.Label16->setFont(MonoFont(8.25));

    e.HealthLine = MakeLabel(tab, "HealthLine", TwipsRect(6120, 4980, 4935, 255));
    e.HealthLine->setFont(SansFont(8.25, true));
}

void BuildForwarderTab(QWidget *tab, MainElements &e)
{
    e.Check4 = MakeCheck(tab, "Check4", QStringLiteral("allow data transfer"),
                         TwipsRect(120, 480, 4455, 195));
    e.Command2 = Place(new QPushButton(QStringLiteral("CLR"), tab), "Command2",
                       TwipsRect(10440, 480, 615, 255));

    e.Frame5 = MakeFrame(tab, "Frame5", QString(), TwipsRect(120, 720, 10935, 3135));
    e.MSChart1 = Place(new StatisticsChart(e.Frame5), "MSChart1", TwipsRect(120, 120, 10695, 2895));
    e.MSChart1->setToolTip(QStringLiteral("graphical value"));
    e.MSChart1->setFocusPolicy(Qt::NoFocus); // nothing there to do from the keyboard: Tab passes it by

    e.Label7 = MakeLabel(tab, "Label7", TwipsRect(4920, 3960, 5775, 255), Qt::AlignRight);

    // Newest entry on top: its bound is kept by PrependEntries, which drops from the bottom.
    e.Text3 = Place(new QPlainTextEdit(tab), "Text3", TwipsRect(120, 4200, 10935, 1095));
    e.Text3->setReadOnly(true);
    e.Text3->setFrameShape(QFrame::NoFrame);
    ShowBothScrollBars(e.Text3);
    SetTextColour(*e.Text3, Grey);
    // The pane's base takes the window colour and it has no frame, so it blends into the tab.
    QPalette palette = e.Text3->palette();
    palette.setColor(QPalette::Base, WindowColour);
    e.Text3->setPalette(palette);
}

void BuildDebugTab(QWidget *tab, MainElements &e)
{
    e.Text1 = MakeGrowingPane(tab, "Text1", TwipsRect(120, 480, 10935, 4815));
    ShowBothScrollBars(e.Text1);
}

} // namespace

MainElements BuildMainElements(QWidget *client)
{
    // Value-initialised so that every pointer not set below stays null.
    MainElements e{};
    e.Check5 = MakeCheck(client, "Check5", QStringLiteral("TCP client"),
                         TwipsRect(120, 120, 1095, 255));

    e.Shape2 = Place(new QFrame(client), "Shape2", TwipsRect(1320, 180, 255, 135));
    e.Shape2->setFrameStyle(QFrame::Box | QFrame::Plain);
    SetFillColour(*e.Shape2, Silver);

    e.Label2 = MakeLabel(client, "Label2", TwipsRect(1680, 120, 4575, 255));
    SetTextColour(*e.Label2, Grey);

    e.Combo1 = Place(new QComboBox(client), "Combo1", TwipsRect(6360, 0, 4695, 420));
    e.Combo1->setEditable(false);
    e.Combo1->setFont(SansFont(12, true));
    SetTextColour(*e.Combo1, QColor(0x00, 0x40, 0x40));

    e.SSTab1 = Place(new QTabWidget(client), "SSTab1", TwipsRect(120, 480, 11175, 5415));
    // Layers are made in tab order, so layers[i] belongs to tab i and each build call below must
    // get the layer of its own tab.
    const QList<QWidget *> layers = {AddTab(e.SSTab1, QStringLiteral("Tellwick")),
                                     AddTab(e.SSTab1, QStringLiteral("TLM Forwarder")),
                                     AddTab(e.SSTab1, QStringLiteral("Debug"))};
    BuildTellwickTab(layers[0], e);
    BuildForwarderTab(layers[1], e);
    BuildDebugTab(layers[2], e);
    ShowLayerOfOpenTab(e.SSTab1, layers);

    e.Label3 = MakeLabel(client, "Label3", TwipsRect(120, 6000, 10695, 255));
    SetTextColour(*e.Label3, Silver);

    // The three device lines share one rectangle at DeviceLinesTopTwips and all start hidden.
    for (auto [line, name] : {std::pair{&e.RotatorLine, "RotatorLine"}, std::pair{&e.RadioLine, "RadioLine"},
                              std::pair{&e.UplinkLine, "UplinkLine"}}) {
        *line = MakeLabel(client, name, TwipsRect(120, DeviceLinesTopTwips, 10695, 255));
        SetTextColour(**line, Grey);
        (*line)->hide();
    }

    // One style object is made and given to every check box found under client, those on the tab
    // layers included, so this must run after the tabs are built.
    QStyle *checkBoxStyle = MakeCheckBoxStyle(client);
    for (QCheckBox *box : client->findChildren<QCheckBox *>())
        box->setStyle(checkBoxStyle);
    return e;
}
