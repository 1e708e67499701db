#pragma once
// The password dialog. Its first field shows the theme's password and writes every change into
// it at once: whatever the field holds at any moment is the password in force. The second field
// holds the confirmation. It is made when first needed.

#include "desktop/ThemeModel.h"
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
    // `settings` is the theme's, which outlives the dialog; both fields start with its
    // password. The controls carry their names as object names.
    explicit TForm3(TThemeSettings& settings, QWidget* parent = nullptr);

    // Both fields show the theme's password, as after a confirmed entry: a load or New changed it.
    void showStoredPassword();

    void BitBtn1Click();
    void BitBtn2Click();

protected:
    void paintEvent(QPaintEvent*) override;
    void keyPressEvent(QKeyEvent*) override;

private:
    void clearPassword();

    TThemeSettings& settings_;

    QGroupBox* GroupBox1 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* Edit1 = nullptr;     // the password
    QLineEdit* Edit2 = nullptr;     // its confirmation
    QPushButton* BitBtn1 = nullptr; // OK
    QPushButton* BitBtn2 = nullptr; // Abbruch

    TiledBackground background_;
};

} // namespace desktop
