/*
 * Turns the bitmap and raster-operation records into a Blit and draws it. blitOf reads the raster
 * operation, rectangles and any bitmap bytes from fixed parameter words. blit then decodes the
 * bitmap, crops it to the source rectangle and draws it stretched into the destination. When the
 * record carries no bitmap, blit hands the rectangle to fillRect instead.
 */
#include "platform/metafile/WmfPlaying.h"

#include "platform/metafile/WmfBitmap.h"

// The bitmap records: bitmaps copied and stretched, and rectangles filled by raster operations.
namespace platform::wmf::playing {
namespace {

// Maps a ternary raster operation to a Qt composition mode; any operation not listed, a plain copy
// among them, draws as SourceOver.
QPainter::CompositionMode blitMode(uint32_t rop)
{
    switch (rop) {
    case kSrcAnd:
        return QPainter::RasterOp_SourceAndDestination;
    case kSrcPaint:
        return QPainter::RasterOp_SourceOrDestination;
    case kSrcInvert:
    case kPatInvert:
        return QPainter::RasterOp_SourceXorDestination;
    case kNotSrcCopy:
        return QPainter::RasterOp_NotSource;
    default:
        return QPainter::CompositionMode_SourceOver;
    }
}

} // namespace

// Coordinates sit in reverse order after the two-word raster operation, so destAt(5, 4, 3, 2)
// takes x from word 5, y from 4, width from 3 and height from 2.
std::optional<Blit> blitOf(const Record& record)
{
    Blit blit;
    const auto destAt = [&](std::size_t x, std::size_t y, std::size_t w, std::size_t h) {
        blit.dest = QRectF(record.word(x), record.word(y), record.word(w), record.word(h));
    };
    const auto sourceAt = [&](std::size_t x, std::size_t y, std::size_t w, std::size_t h) {
        blit.source = QRect(record.word(x), record.word(y), record.word(w), record.word(h));
    };
    switch (record.function) {
    case fn::kPatBlt:
        blit.rop = record.params.u32(0);
        destAt(5, 4, 3, 2);
        return blit;
    case fn::kStretchDib:
        blit.rop = record.params.u32(0);
        // Word 2 equal to 1 means the colour table holds palette indices.
        blit.paletteIndices = record.word(2) == 1;
        sourceAt(6, 5, 4, 3);
        destAt(10, 9, 8, 7);
        blit.bitmap = record.params.from(22);
        // StretchDIB counts source rows from the bottom; blit flips the source top accordingly.
        blit.sourceFromBottom = true;
        return blit;
    case fn::kDibStretchBlt:
    case fn::kStretchBlt:
        blit.rop = record.params.u32(0);
        blit.dib = record.function == fn::kDibStretchBlt;
        // The high byte of the function plus 3 is the size of the layout without a bitmap; for
        // StretchBlt 0x0B23 that is 11 + 3 = 14 words, so only a destination is read and the
        // rectangle is just filled.
        if (record.hasWords((record.function >> 8) + 3u)) {
            destAt(10, 9, 8, 7);
        } else {
            sourceAt(5, 4, 3, 2);
            destAt(9, 8, 7, 6);
            blit.bitmap = record.params.from(20);
        }
        return blit;
    case fn::kDibBitBlt:
    case fn::kBitBlt:
        blit.rop = record.params.u32(0);
        blit.dib = record.function == fn::kDibBitBlt;
        if (record.hasWords((record.function >> 8) + 3u)) {
            destAt(8, 7, 6, 5);
        } else {
            destAt(7, 6, 5, 4);
            // The source size reuses the destination's width and height words, since this record
            // copies without stretching.
            blit.source = QRect(record.word(3), record.word(2), record.word(5), record.word(4));
            blit.bitmap = record.params.from(16);
        }
        return blit;
    default:
        return std::nullopt;
    }
}

// PatBlt and the bitmap records without a bitmap: the rectangle filled by the raster operation.
void Player::fillRect(const QRectF& logical, uint32_t rop)
{
    QPainterPath path;
    path.addRect(logical.normalized());
    // kDest leaves the picture as it is, so nothing is drawn or charged.
    if (rop == kDest)
        return;
    if (rop == kBlackness || rop == kWhiteness || rop == kDstInvert)
        chargeArea(painter_.worldTransform().mapRect(path.controlPointRect()));
    if (rop == kBlackness || rop == kWhiteness) {
        painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter_.fillPath(path, rop == kBlackness ? Qt::black : Qt::white);
        return;
    }
    if (rop == kDstInvert) {
        setMode(QPainter::RasterOp_NotDestination);
        painter_.fillPath(path, Qt::black);
        painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
        return;
    }
    // Other operations fill with the current brush: rop2 is swapped for the call so
    // setUpPenAndBrush picks the mode (7 gives XOR in penMode's table), then put back.
    const int rop2 = dc_.rop2;
    dc_.rop2 = rop == kPatInvert ? 7 : kR2CopyPen;
    fillWithBrush(path, dc_.brush);
    dc_.rop2 = rop2;
}

void Player::blit(const Blit& b)
{
    // An empty bitmap means the record used the layout without one.
    if (b.bitmap.size() == 0) {
        fillRect(b.dest, b.rop);
        return;
    }
    if (b.rop == kDest)
        return;
    QImage bitmap;
    if (b.dib)
        bitmap = decodeDib(b.bitmap, b.paletteIndices, dc_.palette ? *dc_.palette : Palette());
    else if (b.bitmap.has(0, 10))
        bitmap = decodeBitmap16(b.bitmap.sub(0, 10), b.bitmap.from(10), dc_.textColour, dc_.bkColour);
    // Charged before the null check; a failed decode has width 0 and costs nothing.
    charge(static_cast<std::uint64_t>(bitmap.width()) * static_cast<std::uint64_t>(bitmap.height()));
    if (bitmap.isNull())
        return;
    chargeArea(transform().mapRect(b.dest.normalized()));
    QRect source = b.source;
    // A zero-sized source means the whole bitmap.
    if (source.width() == 0 || source.height() == 0)
        source = bitmap.rect();
    // For bottom-up rows, a 100-row bitmap with source top 10 and height 20 becomes top 70.
    if (b.sourceFromBottom)
        source.moveTop(bitmap.height() - source.top() - source.height());
    source = source.normalized().intersected(bitmap.rect());
    if (source.isEmpty() || b.dest.width() == 0 || b.dest.height() == 0)
        return;
    // Negative destination extents mirror the copied part, which is then drawn into the normalized
    // rectangle.
    const QImage part = bitmap.copy(source).mirrored(b.dest.width() < 0, b.dest.height() < 0);
    setMode(blitMode(b.rop));
    painter_.drawImage(b.dest.normalized(), part);
    painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

} // namespace platform::wmf::playing
