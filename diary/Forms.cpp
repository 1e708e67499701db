#include "diary/Forms.h"

namespace diary {

DiaryForms::DiaryForms()
{
    form1 = std::make_unique<TForm1>();
    Form1 = form1.get();
    infoBox = std::make_unique<TInfoBox>();
    InfoBox = infoBox.get();
    form3 = std::make_unique<TForm3>();
    Form3 = form3.get();
}

// The globals are cleared first, so that nothing reaches a window that is going.
DiaryForms::~DiaryForms()
{
    Form1 = nullptr;
    InfoBox = nullptr;
    Form3 = nullptr;
    form3.reset();
    infoBox.reset();
    form1.reset();
}

} // namespace diary
