#include "desktop/DialogLook.h"

#include "platform/app/Fonts.h"

#include <QAbstractButton>
#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

namespace desktop {

QFont dialogFont(int pixels)
{
    return platform::formFont(
        {QStringLiteral("MS Sans Serif"), QStringLiteral("DejaVu Sans"), QStringLiteral("Sans Serif")},
        pixels, true);
}

QPalette dialogPalette()
{
    const QColor grey(192, 192, 192);
    const QColor darkGrey(128, 128, 128);
    // window text, button, light, dark, mid, text, bright text, base, window
    QPalette palette(Qt::black, grey, Qt::white, darkGrey, darkGrey, Qt::black, Qt::white, Qt::white, grey);
    palette.setColor(QPalette::ButtonText, Qt::black);
    return palette;
}

namespace {

constexpr int kDialogMargin = 8;  // between the controls and the dialog's (or a group's) edge
constexpr int kColumnMargin = 10; // at most this far from its parent's right edge: in a column
constexpr int kSlack = 2;         // room beside a caption, so that it never touches the edge

bool showsCaption(const QWidget& widget)
{
    return qobject_cast<const QLabel*>(&widget) || qobject_cast<const QAbstractButton*>(&widget);
}

int shortage(const QWidget& widget)
{
    return showsCaption(widget) ? std::max(0, widget.sizeHint().width() + kSlack - widget.width()) : 0;
}

// How much wider the control's parent must be for the control to grow by its shortage.
int parentShortage(const QWidget& widget)
{
    const int missing = shortage(widget);
    if (missing == 0 || !widget.parentWidget())
        return 0;
    return std::max(0,
                    widget.geometry().right() + 1 + missing + kDialogMargin - widget.parentWidget()->width());
}

// Widens the children of a widget that was `oldWidth` wide and became `extra` wider, where
// they reached its right margin.
void widenChildren(QWidget& parent, int oldWidth, int extra)
{
    for (QWidget* child : parent.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child->isWindow() || oldWidth - child->geometry().right() - 1 > kColumnMargin)
            continue;
        const int childWidth = child->width();
        child->resize(childWidth + extra, child->height());
        widenChildren(*child, childWidth, extra);
    }
}

} // namespace

void fitCaptions(QDialog& dialog)
{
    int extra = 0;
    for (const QWidget* widget : dialog.findChildren<QWidget*>())
        extra = std::max(extra, parentShortage(*widget));
    if (extra > 0) {
        const int oldWidth = dialog.width();
        dialog.setFixedSize(oldWidth + extra, dialog.height());
        widenChildren(dialog, oldWidth, extra);
    }
    // What stands alone in its row grows by itself; a label also as high as its font.
    for (QWidget* widget : dialog.findChildren<QWidget*>()) {
        widget->resize(widget->width() + shortage(*widget), widget->height());
        if (qobject_cast<QLabel*>(widget))
            widget->resize(widget->width(), std::max(widget->height(), widget->fontMetrics().height()));
    }
}

void fixAndCentre(QDialog& dialog, QSize clientSize)
{
    dialog.setFixedSize(clientSize);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        dialog.move(area.x() + (area.width() - clientSize.width()) / 2,
                    area.y() + (area.height() - clientSize.height()) / 2);
    }
}

} // namespace desktop
