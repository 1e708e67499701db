// The table rules of editing: which slot a new hotfield takes, how the rubber band follows the
// pointer, and how a deletion closes the gap.

#include "desktop/HotfieldEditing.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

using desktop::THotfield;
using desktop::THotfieldTable;

// A table from a picture of its layout: 'n' a named hotfield, 'u' a rectangle without a name,
// 't' only a target, '.' an empty slot.
THotfieldTable tableOf(const std::string& layout, int count)
{
    THotfieldTable table;
    for (int k = 1; k <= static_cast<int>(layout.size()); ++k) {
        THotfield& h = table.slot(k);
        switch (layout[static_cast<std::size_t>(k - 1)]) {
        case 'n':
            h = {static_cast<std::int16_t>(k), 1, 50, 50, "Objekt" + std::to_string(k), "A.EXE"};
            break;
        case 'u':
            h = {static_cast<std::int16_t>(k), 1, 50, 50, "", ""};
            break;
        case 't':
            h.Target = "B.EXE";
            break;
        default:
            break;
        }
    }
    table.HotfieldCount = count;
    return table;
}

TEST(HotfieldSlot, NewHotfieldNeverOverwritesASlotInUse)
{
    struct Case
    {
        const char* layout;
        int count, want;
    } const cases[] = {
        {"", 0, 1},
        {"nnnnn", 5, 6},
        {"nn.n", 2, 3},  // the gap after the counted layout
        {"nun", 1, 4},   // an unnamed rectangle is in use too
        {"nnt", 2, 4},   // so is a slot holding only a target
        {"n.nn.", 1, 2}, // counted too low: the first empty slot after it
        {"nnnnnnnnnnnnnnnnnnn.", 19, 20},
        {"nnnnnnnnnnnnnnnnnnnn", 20, 0}, // full: the limit warning
        {"nnnnnnnnnnnnnnnnnnnn", 12, 0}, // counted too low, yet no slot empty
        {".nnnnnnnnnnnnnnnnnnn", 19, 0}, // the only empty slot lies below the count
    };
    for (const auto& c : cases)
        EXPECT_EQ(desktop::slotForNewHotfield(tableOf(c.layout, c.count)), c.want)
            << c.layout << " / " << c.count;
}

TEST(HotfieldSlot, RubberBandKeepsThePressPointAsTopLeft)
{
    struct Case
    {
        std::int16_t x, y;
        desktop::Rect16 want;
    } const cases[] = {
        {150, 160, {100, 100, 150, 160}}, {60, 150, {100, 100, 105, 150}}, // left of the press point: 5 wide
        {130, 40, {100, 100, 130, 105}},                                   // above it: 5 high
        {-20, -7, {100, 100, 105, 105}},                                   // outside the picture, up and left
        {100, 100, {100, 100, 100, 100}},                                  // back on the press point: no size
        {99, 101, {100, 100, 105, 101}},
    };
    const desktop::Rect16 pressed{100, 100, 100, 100};
    for (const auto& c : cases) {
        const auto band = desktop::rubberBandTo(pressed, c.x, c.y);
        EXPECT_EQ((std::array{band.Left, band.Top, band.Right, band.Bottom}),
                  (std::array{c.want.Left, c.want.Top, c.want.Right, c.want.Bottom}))
            << c.x << "," << c.y;
    }
}

TEST(HotfieldSlot, DeletingSlotThreeOfFiveMovesTheLaterOnesUp)
{
    THotfieldTable table = tableOf("nnnnn", 5);
    const THotfield fourth = table.slot(4), fifth = table.slot(5);
    table.removeSlot(3);
    EXPECT_EQ(table.slot(3), fourth);
    EXPECT_EQ(table.slot(4), fifth);
    EXPECT_TRUE(table.slot(5).isEmpty());
    EXPECT_EQ(table.HotfieldCount, 4);
    EXPECT_EQ(desktop::slotForNewHotfield(table), 5);
}

} // namespace
