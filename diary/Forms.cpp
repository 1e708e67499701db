#include "diary/Forms.h"

#include <utility>

namespace diary {

DiaryForms::DiaryForms()
{
    form1 = std::make_unique<TForm1>();
    Form1 = form1.get();
    form3 = std::make_unique<TForm3>();
    Form3 = form3.get();
}

// The globals are cleared first, so that nothing reaches a window that is going.
DiaryForms::~DiaryForms()
{
    Form1 = nullptr;
    Form3 = nullptr;
    form3.reset();
    delete std::exchange(InfoBox, nullptr);
    form1.reset();
}

} // namespace diary
