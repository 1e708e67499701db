#pragma once
// The password dialog. Its first field is the theme's password itself; the second holds the
// confirmation.

#include <QDialog>

class QLineEdit;

namespace desktop {

class TForm3 : public QDialog
{
    Q_OBJECT
public:
    explicit TForm3(QWidget* parent = nullptr);

    QLineEdit* Edit1 = nullptr;
    QLineEdit* Edit2 = nullptr;
};

extern TForm3* Form3;

} // namespace desktop
