#pragma once
// The about box.

#include "TiledBackground.h"

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

namespace platform {
class TImage;
}

namespace desktop {

class TForm4 : public QDialog
{
    Q_OBJECT
public:
    explicit TForm4(QWidget* parent = nullptr);

    QFrame* Bevel1 = nullptr;
    platform::TImage* Image1 = nullptr;
    QLabel* Label1 = nullptr; // the shadow
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QPushButton* BitBtn1 = nullptr;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    TiledBackground background_;
};

extern TForm4* Form4;

} // namespace desktop
