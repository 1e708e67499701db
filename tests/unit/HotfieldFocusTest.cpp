// The keyboard's way through the hotfields: slot order with gaps and wrapping, and the
// nearest hotfield in a direction.

#include "desktop/HotfieldFocus.h"

#include <gtest/gtest.h>

namespace {

using desktop::FocusDirection;
using desktop::THotfield;
using desktop::THotfieldTable;

THotfield field(int left, int top, int right, int bottom)
{
    return {static_cast<std::int16_t>(left),
            static_cast<std::int16_t>(top),
            static_cast<std::int16_t>(right),
            static_cast<std::int16_t>(bottom),
            "F",
            "A.EXE"};
}

TEST(HotfieldFocus, TabGoesInSlotOrderOverHotfieldsWithARectangleOnly)
{
    THotfieldTable table;
    table.slot(2) = field(10, 10, 50, 50);
    table.slot(3) = {0, 0, 0, 0, "NurName", "B.EXE"}; // no rectangle
    table.slot(5) = field(60, 10, 60, 50);            // no width
    table.slot(7) = field(100, 10, 150, 50);
    table.slot(20) = field(-30, -30, -10, -10); // off the picture, still pressable
    table.HotfieldCount = 3;                    // slot 20 lies beyond the count
    EXPECT_EQ(desktop::focusableSlots(table), (std::vector<int>{2, 7, 20}));

    struct Step
    {
        int from;
        bool forward;
        int to;
    };
    for (const Step& s : {Step{0, true, 2}, Step{2, true, 7}, Step{7, true, 20}, Step{20, true, 2},
                          Step{0, false, 20}, Step{2, false, 20}, Step{7, false, 2}, Step{3, true, 2}})
        EXPECT_EQ(desktop::nextFocusSlot(table, s.from, s.forward), s.to) << s.from << " " << s.forward;

    EXPECT_EQ(desktop::nextFocusSlot(THotfieldTable{}, 0, true), 0);
    EXPECT_EQ(desktop::nearestFocusSlot(THotfieldTable{}, 0, FocusDirection::Right), 0);
}

TEST(HotfieldFocus, ArrowsGoToTheNearestHotfieldThatWay)
{
    // A cross around the middle one (slot 1), with a far one straight right and a near one
    // right but well below.
    THotfieldTable table;
    table.slot(1) = field(100, 100, 120, 120); // centre 110,110
    table.slot(2) = field(100, 20, 120, 40);   // up
    table.slot(3) = field(20, 100, 40, 120);   // left
    table.slot(4) = field(100, 200, 120, 220); // down
    table.slot(5) = field(300, 100, 320, 120); // right, far, in line
    table.slot(6) = field(140, 200, 160, 220); // right, near, 100 below
    struct Move
    {
        int from;
        FocusDirection direction;
        int to;
    };
    for (const Move& m :
         {Move{1, FocusDirection::Up, 2}, Move{1, FocusDirection::Left, 3}, Move{1, FocusDirection::Down, 4},
          Move{1, FocusDirection::Right, 5}, Move{2, FocusDirection::Up, 2}, // nothing above: stays
          Move{3, FocusDirection::Left, 3}, Move{0, FocusDirection::Down, 1}})
        EXPECT_EQ(desktop::nearestFocusSlot(table, m.from, m.direction), m.to)
            << m.from << " " << static_cast<int>(m.direction);
}

TEST(HotfieldFocus, TheCentreOfAFieldAtTheEdgesOfTheCoordinatesDoesNotOverflow)
{
    EXPECT_EQ(desktop::centreOf(field(32000, -32000, 32766, -31000)), QPoint(32383, -31500));
}

} // namespace
