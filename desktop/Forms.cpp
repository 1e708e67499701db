#include "desktop/Forms.h"

// The desktop's pictures live in a resource of this static library, which must be made
// known before the first window loads one.
static bool registerDesktopResources()
{
    Q_INIT_RESOURCE(desktop);
    return true;
}

namespace desktop {

DesktopForms::DesktopForms(QStringList arguments)
    : resourcesRegistered(registerDesktopResources()), form1(std::make_unique<TForm1>(std::move(arguments))),
      form2(std::make_unique<TForm2>(form1.get())), form3(std::make_unique<TForm3>())
{
    Form2 = form2.get();
    Form3 = form3.get();
}

DesktopForms::~DesktopForms()
{
    destroyAboutBox();
    form3.reset();
    form2.reset();
    form1.reset();
    Form2 = nullptr;
    Form3 = nullptr;
}

} // namespace desktop
