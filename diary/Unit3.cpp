#include "diary/Unit3.h"

#include "diary/Controls.h"

#include <QShowEvent>

namespace diary {

TForm3* Form3 = nullptr;

namespace {

const QString kCaption = QStringLiteral("-IMAGE DISPLAY-");
constexpr int kMargin = 30;
constexpr QSize kEmptyImage{105, 105};
constexpr int kMaxSizingAttempts = 12;

} // namespace

TForm3::TForm3() : QWidget(nullptr, Qt::Window)
{
    setWindowTitle(kCaption);
    setAutoFillBackground(true);
    setColour(*this, QPalette::Window, Qt::black);
    // Closing hides the window; the diary window alone keeps the program running.
    setAttribute(Qt::WA_QuitOnClose, false);

    Image1 = new platform::ImageControl(this);
    Image1->autoSize = true;
    Image1->setGeometry(QRect(QPoint(0, 0), kEmptyImage));
}

void TForm3::showPicture(const platform::AnsiText& fileName)
{
    Image1->setPicture(platform::Picture::loadFromFile(fileName));
    show();
    raise();
    activateWindow();
}

void TForm3::FormShow()
{
    wantedOuter_ = Image1->size() + QSize(kMargin, kMargin);
    sizingAttempts_ = 0;
    applyOuterSize();
}

// The frame is known only once a window manager has framed the window, so the size is set
// again when it arrives; until then the frame counts as nothing.
void TForm3::applyOuterSize()
{
    if (!wantedOuter_)
        return;
    const QSize frame = frameGeometry().size() - geometry().size();
    const QSize client = *wantedOuter_ - frame;
    if (size() != client)
        resize(client.expandedTo(QSize(1, 1)));
    // A window manager that will not give the size must not make this go on for ever.
    if ((frame != QSize(0, 0) && frameGeometry().size() == *wantedOuter_) ||
        ++sizingAttempts_ > kMaxSizingAttempts)
        wantedOuter_.reset();
}

bool TForm3::event(QEvent* event)
{
    const bool result = QWidget::event(event);
    switch (event->type()) {
    case QEvent::Show:
        if (!event->spontaneous())
            FormShow();
        else
            applyOuterSize();
        break;
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::WindowActivate:
    case QEvent::Expose:
        applyOuterSize();
        break;
    case QEvent::Hide:
        wantedOuter_.reset();
        break;
    default:
        break;
    }
    return result;
}

} // namespace diary
