// Arbitrary bytes as a theme file, applied to a model: the loader must fill it or stop with a
// failure, and never read outside the bytes or leave the table inconsistent.

#include "desktop/ThemeFile.h"
#include "platform/core/Failure.h"

#include <cstdlib>

namespace {

class RecordingSink final : public desktop::ThemeSink
{
public:
    void setThemeName(const desktop::AnsiText& name) override { check(name, 255); }
    void setWallpaper(const desktop::AnsiText& path) override { check(path, 255); }
    void setMusic(const desktop::AnsiText& path) override { check(path, 255); }
    void setPassword(const desktop::AnsiText& password) override { check(password, 255); }
    void setColour(std::int32_t) override {}
    desktop::THotfieldTable& hotfields() override { return table; }

    desktop::THotfieldTable table;

private:
    static void check(const desktop::AnsiText& text, std::size_t limit)
    {
        if (text.size() > limit)
            std::abort();
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    RecordingSink sink;
    auto reader = platform::TextReader::fromBytes(std::string(reinterpret_cast<const char*>(data), size));
    try {
        desktop::loadTheme(reader, sink);
        if (sink.table.HotfieldCount != sink.table.namedSlots())
            std::abort();
        // What a save writes from the loaded table reads back to the same table.
        desktop::TThemeSettings settings;
        auto again = platform::TextReader::fromBytes(desktop::composeThemeFile(settings, sink.table));
        RecordingSink copy;
        desktop::loadTheme(again, copy);
        for (int k = 1; k <= desktop::THotfieldTable::MaxHotfields; ++k) {
            const auto &a = sink.table.slot(k), &b = copy.table.slot(k);
            if (a.Left != b.Left || a.Top != b.Top || a.Right != b.Right || a.Bottom != b.Bottom)
                std::abort();
        }
    } catch (const platform::Failure& failure) {
        // A number that is none, or a wallpaper or music line too long to hold a name whole.
        if (failure.message() != "Ungültige numerische Eingabe" &&
            failure.message() != "Ungültiger Dateiname")
            std::abort();
    }
    return 0;
}
