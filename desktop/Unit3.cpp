#include "Unit3.h"

#include <QLineEdit>

namespace desktop {

TForm3* Form3 = nullptr;

TForm3::TForm3(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Passwort festlgen"));
    Edit1 = new QLineEdit(this);
    Edit2 = new QLineEdit(this);
    for (QLineEdit* edit : {Edit1, Edit2}) {
        edit->setEchoMode(QLineEdit::Password);
        edit->setMaxLength(255);
    }
}

} // namespace desktop
