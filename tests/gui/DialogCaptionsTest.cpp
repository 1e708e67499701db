// The dialogs' captions at scale 1.

#include "tests/gui/DialogCaptions.h"

TEST(DialogCaptions, ShowWholeAtScaleOne)
{
    caption_check::useScreen(1);
    caption_check::expectAllDialogsShowWholeCaptions();
}
