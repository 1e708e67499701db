#pragma once
// ZT's windows, made in their fixed order: the desktop window, the director dialog, the
// password dialog and the about box. They live until the program ends.

#include "Unit1.h"
#include "Unit2.h"
#include "Unit3.h"
#include "Unit4.h"

#include <memory>

namespace desktop {

struct DesktopForms
{
    explicit DesktopForms(QStringList arguments = {});
    ~DesktopForms();

    bool resourcesRegistered;
    std::unique_ptr<TForm1> form1;
    std::unique_ptr<TForm2> form2;
    std::unique_ptr<TForm3> form3;
    std::unique_ptr<TForm4> form4;
};

} // namespace desktop
