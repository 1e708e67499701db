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
    : resourcesRegistered(registerDesktopResources()), form1(std::make_unique<TForm1>(std::move(arguments)))
{
}

DesktopForms::~DesktopForms()
{
    destroyAboutBox();
    form1.reset();
}

} // namespace desktop
