#pragma once
// The about box.

#include <QDialog>

namespace desktop {

class TForm4 : public QDialog
{
    Q_OBJECT
public:
    explicit TForm4(QWidget* parent = nullptr);
};

extern TForm4* Form4;

} // namespace desktop
