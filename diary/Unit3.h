#pragma once
// The image window: shows the picture named in the log, at its natural size, with a black
// margin; the window is sized to the picture each time it is shown.

#include "platform/picture/ImageControl.h"

#include <QSize>
#include <QWidget>
#include <optional>

namespace diary {

class TForm3 : public QWidget
{
    Q_OBJECT
public:
    TForm3();

    platform::ImageControl* Image1;

    // Loads the picture file into Image1 (the old picture stays when that fails), then shows
    // the window without waiting for it and brings it to the front.
    void showPicture(const platform::AnsiText& fileName);

protected:
    bool event(QEvent* event) override;

private:
    void FormShow();
    void applyOuterSize();

    // The outer size FormShow asked for, kept until the window manager has framed the window.
    std::optional<QSize> wantedOuter_;
    int sizingAttempts_ = 0;
};

extern TForm3* Form3;

} // namespace diary
