#pragma once
// The password dialog. Its first field is the theme's password itself, whatever it holds at any
// moment; the second holds the confirmation.

#include "desktop/TiledBackground.h"
#include "platform/core/AnsiText.h"

#include <QDialog>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace desktop {

class TForm3 : public QDialog
{
    Q_OBJECT
public:
    explicit TForm3(QWidget* parent = nullptr);

    QGroupBox* GroupBox1 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QPushButton* BitBtn1 = nullptr; // OK
    QPushButton* BitBtn2 = nullptr; // Abbruch

    // The password in force: at most the first 255 bytes of the first field.
    platform::AnsiText password() const;
    // Both fields hold `password`, as after a confirmed entry.
    void setPassword(const platform::AnsiText& password);
    void clearPassword();

    void BitBtn1Click();
    void BitBtn2Click();

protected:
    void paintEvent(QPaintEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    void showEvent(QShowEvent*) override;

private:
    TiledBackground background_;
    bool iconsSet_ = false;
};

extern TForm3* Form3;

} // namespace desktop
