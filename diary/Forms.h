#pragma once
// The diary's windows, made in their fixed order: the diary window and the image window. The
// about box is made when it is first shown (`infoBox()`), as the start never shows it; it
// goes with the others. Only the diary window is ever shown by its owner; they live until the
// program ends.

#include "diary/Unit1.h"
#include "diary/Unit2.h"
#include "diary/Unit3.h"

#include <memory>

namespace diary {

struct DiaryForms
{
    DiaryForms();
    ~DiaryForms();
    DiaryForms(const DiaryForms&) = delete;
    DiaryForms& operator=(const DiaryForms&) = delete;

    std::unique_ptr<TForm1> form1;
    std::unique_ptr<TForm3> form3;
};

} // namespace diary
