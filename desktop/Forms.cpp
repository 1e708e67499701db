#include "Forms.h"

namespace desktop {

DesktopForms::DesktopForms(QStringList arguments)
    : form1(std::make_unique<TForm1>(std::move(arguments))), form2(std::make_unique<TForm2>()),
      form3(std::make_unique<TForm3>()), form4(std::make_unique<TForm4>())
{
    Form2 = form2.get();
    Form3 = form3.get();
    Form4 = form4.get();
}

DesktopForms::~DesktopForms()
{
    form4.reset();
    form3.reset();
    form2.reset();
    form1.reset();
    Form2 = nullptr;
    Form3 = nullptr;
    Form4 = nullptr;
}

} // namespace desktop
