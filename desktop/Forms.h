#pragma once
// ZT's windows, made in their fixed order: the desktop window, the director dialog and the
// password dialog; the about box follows when it is first shown (Unit4). They live until the
// program ends.

#include "desktop/Unit1.h"
#include "desktop/Unit2.h"
#include "desktop/Unit3.h"
#include "desktop/Unit4.h"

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
};

} // namespace desktop
