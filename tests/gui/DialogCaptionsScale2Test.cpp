// The dialogs' captions at scale 2, where fonts are laid out in device pixels of their own.

#include "tests/gui/DialogCaptions.h"

TEST(DialogCaptions, ShowWholeAtScaleTwo)
{
    caption_check::useScreen(2);
    caption_check::expectAllDialogsShowWholeCaptions();
}
