/*
 * Plays the state, object and clip records into the Player's device context; each group's function
 * returns false for a record outside its group, which hands the record back to be tried as another
 * group. Objects live by slot in the fixed-size table, and selecting one copies its value into the
 * context, so deleting or reusing the slot later leaves what is selected unchanged. Window records
 * reapply the painter's transform at once, while clip rectangles and regions are mapped to device
 * pixels when set and stay put if the mapping changes afterwards.
 */
#include "platform/metafile/WmfPlaying.h"

#include "platform/core/AnsiText.h"
#include "platform/metafile/WmfBitmap.h"

#include <QtMath>

// The records that change the device context, make and choose objects, and clip.
namespace platform::wmf::playing {
namespace {

// Saved states beyond this depth are not kept; a file cannot make us hold unbounded copies.
constexpr std::size_t kMaxSavedStates = 1024;

} // namespace

void Player::selectObject(uint16_t index)
{
    // An index past the table goes to invalid(); an empty slot or a palette changes nothing here,
    // palettes being chosen by SelectPalette.
    const Object& object = objectAt(index);
    if (const auto* pen = std::get_if<Pen>(&object))
        dc_.pen = *pen;
    else if (const auto* brush = std::get_if<Brush>(&object))
        dc_.brush = *brush;
    else if (const auto* font = std::get_if<Font>(&object))
        dc_.font = *font;
    else if (const auto* region = std::get_if<Region>(&object)) {
        // The region's bounding box is mapped with the transform of this moment and replaces the
        // clip outright.
        dc_.clip = QRegion(deviceRect(region->box));
        applyClip();
    }
}

// State of the device context: mapping, colours, modes, saved states.
bool Player::playStateRecord(const Record& r)
{
    switch (r.function) {
    case fn::kSetWindowOrg:
        // The record holds y before x.
        dc_.windowOrg = QPointF(r.word(1), r.word(0));
        applyTransform();
        break;
    case fn::kOffsetWindowOrg:
        dc_.windowOrg += QPointF(r.word(1), r.word(0));
        applyTransform();
        break;
    case fn::kSetWindowExt:
        // A zero extent would make transform() divide by zero, so such a record is ignored.
        if (r.word(0) != 0 && r.word(1) != 0) {
            dc_.windowExt = QSizeF(r.word(1), r.word(0));
            applyTransform();
        }
        break;
    case fn::kScaleWindowExt:
        // x scales by word 3 over word 2 and y by word 1 over word 0; for example a width of 1000
        // with 1 over 2 becomes 500. Any zero word skips the record.
        if (r.word(0) != 0 && r.word(2) != 0 && r.word(1) != 0 && r.word(3) != 0) {
            dc_.windowExt = QSizeF(dc_.windowExt.width() * r.word(3) / r.word(2),
                                   dc_.windowExt.height() * r.word(1) / r.word(0));
            applyTransform();
        }
        break;
    case fn::kSetViewportOrg:
    case fn::kSetViewportExt:
        // The picture is the viewport: the writer's device extents do not apply to it.
        break;
    case fn::kSetMapMode:
        // Only kMmIsotropic changes the mapping, to one scale for both axes; any other mode
        // stretches each axis on its own.
        dc_.mapMode = r.word(0);
        applyTransform();
        break;
    case fn::kSetBkColor:
        // The colour is resolved against the palette selected now; a later palette does not
        // recolour it.
        dc_.bkColour = colourAt(r.params, 0, dc_.palette.get());
        break;
    case fn::kSetBkMode:
        dc_.opaqueBackground = r.word(0) != kBkTransparent;
        break;
    case fn::kSetTextColor:
        dc_.textColour = colourAt(r.params, 0, dc_.palette.get());
        break;
    case fn::kSetTextAlign:
        dc_.textAlign = static_cast<uint16_t>(r.word(0));
        break;
    case fn::kSetPolyFillMode:
        dc_.fillRule = r.word(0) == kWinding ? Qt::WindingFill : Qt::OddEvenFill;
        break;
    case fn::kSetRop2:
        dc_.rop2 = r.word(0);
        break;
    case fn::kSetStretchBltMode:
        break; // bitmaps are always stretched by dropping or repeating pixels
    case fn::kSaveDc:
        // Past the depth limit a save is dropped, so a later relative restore lands on an older
        // state.
        if (saved_.size() < kMaxSavedStates)
            saved_.push_back(dc_);
        break;
    case fn::kRestoreDc: {
        const int16_t level = r.word(0);
        // A negative level counts back from the newest save, a positive one is 1-based from the
        // oldest: with three saves, -1 gives index 2 and 1 gives index 0. Level 0 and anything
        // outside the stack change nothing.
        const long long index = level < 0 ? static_cast<long long>(saved_.size()) + level : level - 1LL;
        if (level != 0 && index >= 0 && index < static_cast<long long>(saved_.size())) {
            dc_ = saved_[static_cast<std::size_t>(index)];
            saved_.resize(static_cast<std::size_t>(index));
            // applyClip also reapplies the transform, so the restored mapping and clip both take
            // effect.
            applyClip();
        }
        break;
    }
    default:
        return false;
    }
    return true;
}

// Objects: pens, brushes, fonts, palettes and regions made, selected and deleted.
bool Player::playObjectRecord(const Record& r)
{
    switch (r.function) {
    case fn::kCreatePenIndirect:
        create(Pen{r.word(0), r.word(1), colourAt(r.params, 6, dc_.palette.get())});
        break;
    case fn::kCreateBrushIndirect:
        create(Brush{r.word(0), colourAt(r.params, 2, dc_.palette.get()), r.word(3), {}});
        break;
    case fn::kDibCreatePatternBrush: {
        Brush brush;
        // The bitmap starts at byte 4; the current palette, or an empty one when none is selected,
        // is passed along.
        brush.pattern = decodeDib(r.params.from(4), r.word(1) == 1, dc_.palette ? *dc_.palette : Palette());
        // A pattern that fails to decode still takes a slot, so later object indices stay where
        // the file expects them; gray is its colour.
        if (brush.pattern.isNull())
            brush.colour = Qt::gray;
        create(std::move(brush));
        break;
    }
    case fn::kCreatePatternBrush: {
        Brush brush;
        // The first 10 bytes describe the bitmap and its bits begin at byte 28, drawn in black and
        // white.
        brush.pattern = decodeBitmap16(r.params.sub(0, 10), r.params.from(28), Qt::black, Qt::white);
        if (brush.pattern.isNull())
            brush.colour = Qt::gray;
        create(std::move(brush));
        break;
    }
    case fn::kCreateFontIndirect: {
        Font font;
        font.height = r.word(0);
        font.escapement = r.word(2);
        font.weight = r.word(4);
        font.italic = r.params.u8(10) != 0;
        font.underline = r.params.u8(11) != 0;
        font.strikeOut = r.params.u8(12) != 0;
        font.charset = r.params.u8(13);
        // The face is at most 32 bytes from byte 18, cut at the first NUL.
        const std::string_view face = r.params.from(18).view().substr(0, 32);
        font.face = toUnicode(face.substr(0, face.find('\0')));
        create(std::move(font));
        break;
    }
    case fn::kCreatePalette: {
        const uint16_t count = static_cast<uint16_t>(r.word(1));
        auto palette = std::make_shared<Palette>();
        palette->reserve(count);
        // Each entry is 4 bytes from byte 4: red, green, blue, and a fourth byte left unread.
        for (std::size_t i = 0; i < count; ++i)
            palette->emplace_back(r.params.u8(4 + 4 * i), r.params.u8(5 + 4 * i), r.params.u8(6 + 4 * i));
        create(std::shared_ptr<const Palette>(std::move(palette)));
        break;
    }
    case fn::kCreateRegion:
        // Only the bounding box from words 7 to 10 is kept.
        create(Region{rectFromCorners(r.word(7), r.word(8), r.word(9), r.word(10))});
        break;
    case fn::kSelectObject:
        selectObject(static_cast<uint16_t>(r.word(0)));
        break;
    case fn::kSelectPalette:
        // An object of another kind is ignored; an index past the table goes to invalid().
        if (const auto* palette = std::get_if<std::shared_ptr<const Palette>>(&objectAt(r.word(0))))
            dc_.palette = *palette;
        break;
    case fn::kDeleteObject:
        // Deleting what is not there changes no drawing (some writers delete one slot past
        // their table), so only selecting from outside the table fails the file.
        if (const uint16_t index = static_cast<uint16_t>(r.word(0)); index < objects_.size())
            objects_[index] = std::monostate();
        break;
    default:
        return false;
    }
    return true;
}

// Clipping: the clip region, kept in picture pixels.
bool Player::playClipRecord(const Record& r)
{
    switch (r.function) {
    case fn::kIntersectClipRect: {
        const QRegion rect(deviceRect(reversedRect(r, 0)));
        // With no clip yet, the rectangle itself becomes the clip.
        dc_.clip = dc_.clip ? dc_.clip->intersected(rect) : rect;
        applyClip();
        break;
    }
    case fn::kExcludeClipRect: {
        const QRegion rect(deviceRect(reversedRect(r, 0)));
        // With no clip yet, the rectangle is cut from the whole picture.
        dc_.clip = dc_.clip.value_or(QRegion(image_.rect())).subtracted(rect);
        applyClip();
        break;
    }
    case fn::kSelectClipRegion: {
        // Index 0 with no region there stands for "no clipping" in many writers.
        const uint16_t index = static_cast<uint16_t>(r.word(0));
        const Region* region = index < objects_.size() ? std::get_if<Region>(&objects_[index]) : nullptr;
        if (region)
            dc_.clip = QRegion(deviceRect(region->box));
        else
            dc_.clip.reset();
        applyClip();
        break;
    }
    case fn::kOffsetClipRegion:
        // The logical offset, x in word 1 and y in word 0, is scaled to pixels by the current
        // mapping and rounded; with no clip there is nothing to move.
        if (dc_.clip) {
            const QTransform t = transform();
            dc_.clip->translate(qRound(r.word(1) * t.m11()), qRound(r.word(0) * t.m22()));
            applyClip();
        }
        break;
    default:
        return false;
    }
    return true;
}

} // namespace platform::wmf::playing
