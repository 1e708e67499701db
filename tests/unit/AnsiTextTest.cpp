#include "platform/core/AnsiText.h"

#include <gtest/gtest.h>

namespace {

struct RepresentableCase
{
    const char16_t* text;
    bool want;
};

const RepresentableCase kCases[] = {
    {u"Sommer 1995", true},
    {u"Bäume, Größe, Œuvre, €", true}, // Latin-1 and the code page's 0x80..0x9F letters
    {u"\u0081\u008D", true},           // undefined bytes pass through as C1 controls
    {u"łódź", false},                  // Polish letters outside the code page
    {u"пароль", false},
    {u"\U0001F600", false}, // a surrogate pair
    {u"", true},
};

TEST(AnsiText, RepresentableTextsSurviveTheRoundTrip)
{
    for (const auto& c : kCases) {
        const QString text = QString::fromUtf16(c.text);
        EXPECT_EQ(platform::isRepresentable(text), c.want) << text.toStdString();
        EXPECT_EQ(platform::toUnicode(platform::fromUnicode(text)) == text, c.want) << text.toStdString();
    }
}

} // namespace
