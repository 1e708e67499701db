#pragma once
// ZT's windows: the desktop window, made at start. The director and password dialogs follow when
// the desktop first needs them, the about box when it is first shown (Unit4). They live until
// the program ends.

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
};

} // namespace desktop
