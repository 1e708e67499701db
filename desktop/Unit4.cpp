#include "Unit4.h"

namespace desktop {

TForm4* Form4 = nullptr;

TForm4::TForm4(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Über..."));
}

} // namespace desktop
