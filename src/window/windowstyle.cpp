#include "window/windowstyle.h"

#include <QPalette>
#include <QProxyStyle>
#include <QWidget>

namespace {

class CheckBoxStyle : public QProxyStyle {
public:
    int pixelMetric(PixelMetric metric, const QStyleOption *option,
                    const QWidget *widget) const override
    {
        if (metric == PM_IndicatorWidth || metric == PM_IndicatorHeight)
            return 13;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

} // namespace

const QString FrameStyleSheet = QStringLiteral(
    "QGroupBox { border: 1px solid #A0A0A0; margin-top: 6px; }"
    "QGroupBox::title { subcontrol-origin: margin; left: 6px; padding: 0px 2px; }");

QStyle *MakeCheckBoxStyle(QObject *owner)
{
    auto *style = new CheckBoxStyle;
    style->setParent(owner);
    return style;
}

QFont SansFont(qreal points, bool bold)
{
    QFont font;
    font.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

QFont MonoFont(qreal points)
{
    QFont font;
    font.setFamilies({QStringLiteral("Liberation Mono"), QStringLiteral("DejaVu Sans Mono")});
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    font.setPointSizeF(points);
    // These fonts are wider than Consolas (0.60 em a character against 0.55): closer characters
    // let a 58-character separator line fit the frame pane as it was laid out for.
    font.setLetterSpacing(QFont::AbsoluteSpacing, -0.05 * font.pointSizeF() * 96 / 72);
    return font;
}

static void SetRoleColour(QWidget &widget, QPalette::ColorRole role, QColor colour)
{
    QPalette palette = widget.palette();
    if (palette.color(role) == colour && widget.testAttribute(Qt::WA_SetPalette))
        return;
    palette.setColor(role, colour);
    widget.setPalette(palette);
}

void SetTextColour(QWidget &widget, QColor colour)
{
    // Labels paint with WindowText, panes with Text; group boxes take their title from Text; a
    // drop-down list shows its chosen entry with ButtonText.
    SetRoleColour(widget, QPalette::WindowText, colour);
    SetRoleColour(widget, QPalette::Text, colour);
    SetRoleColour(widget, QPalette::ButtonText, colour);
}

void SetFillColour(QWidget &widget, QColor colour)
{
    widget.setAutoFillBackground(true);
    SetRoleColour(widget, QPalette::Window, colour);
}

QString WithLineFeeds(QString text)
{
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}
