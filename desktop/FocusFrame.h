#pragma once
// The keyboard focus on a hotfield: a frame laid over the picture a little outside the
// hotfield's rectangle. It paints over the picture without touching it, so taking it away
// leaves the picture exactly as it was.

#include <QAbstractButton>
#include <QWidget>

namespace desktop {

class FocusFrame : public QWidget
{
    Q_OBJECT
public:
    explicit FocusFrame(QWidget* parent);

    // Shows the frame around `rectangle` (in the parent's coordinates).
    void surround(const QRect& rectangle);

    // How far the frame lies outside the rectangle, and how wide it is.
    static constexpr int kGap = 2;
    static constexpr int kWidth = 2;

protected:
    void paintEvent(QPaintEvent*) override;
};

// A hotfield as a screen reader and the keyboard focus know it: a button over the hotfield's
// rectangle, named by the hotfield's name and described by its target. It draws nothing and
// lets the mouse through to the picture, so the desktop looks and clicks as without it.
class HotfieldButton : public QAbstractButton
{
    Q_OBJECT
public:
    explicit HotfieldButton(QWidget* parent);

protected:
    void paintEvent(QPaintEvent*) override {}
};

} // namespace desktop
