#pragma once
// The about box.

#include "desktop/TiledBackground.h"

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

namespace platform {
class ImageControl;
}

namespace desktop {

class TForm4 : public QDialog
{
    Q_OBJECT
public:
    explicit TForm4(QWidget* parent = nullptr);

    QFrame* Bevel1 = nullptr;
    platform::ImageControl* Image1 = nullptr;
    QLabel* Label1 = nullptr; // the shadow
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QPushButton* BitBtn1 = nullptr;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    TiledBackground background_;
};

// The start does not show the about box, so it is made when it is first shown; nothing in its
// making can be seen before then. Null until then.
extern TForm4* Form4;
// Form4, made now if it was not made yet.
TForm4& aboutBox();
// Destroys Form4 if it was made, at the program's end.
void destroyAboutBox();

} // namespace desktop
