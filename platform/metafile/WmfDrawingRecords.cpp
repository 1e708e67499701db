/*
 * Plays the records that draw lines, shapes, pixels, regions, text and bitmaps onto the player's
 * painter. playDrawingRecord reads each record's coordinates into a QPainterPath and passes it to
 * drawShape, which fills and outlines, or to strokeShape, which outlines only. Both first call
 * setUpPenAndBrush, which turns the device context's pen, brush and binary raster operation into a
 * Qt pen, brush and composition mode, and both stop when that call declines. Current position,
 * fill rule, colours, palette and selected objects all come from the shared device context dc_.
 * fillWithBrush swaps a brush into dc_ for one fill and restores it afterwards.
 */
#include "platform/metafile/WmfPlaying.h"

#include <QtMath>

// The records that draw lines, shapes, pixels and regions, and the pen and brush they use.
namespace platform::wmf::playing {
namespace {

enum class Outline { Open, Closed };

// Adds the polygon through `points` to `path`, closed for a shape; fewer than two points make
// none (false).
bool addPolygon(QPainterPath& path, const std::vector<QPointF>& points, Outline outline)
{
    // A single point cannot form a line, so it adds nothing and the caller draws nothing.
    if (points.size() < 2)
        return false;
    path.addPolygon(QPolygonF(QList<QPointF>(points.begin(), points.end())));
    if (outline == Outline::Closed)
        path.closeSubpath();
    return true;
}

QPainter::CompositionMode penMode(int rop2)
{
    // By the binary raster operation's number (1 to 16); those without a raster operation of
    // Qt's own are drawn as a plain copy.
    using P = QPainter;
    static constexpr P::CompositionMode kModes[] = {
        P::CompositionMode_SourceOver,       P::RasterOp_NotSourceAndNotDestination,
        P::RasterOp_NotSourceAndDestination, P::CompositionMode_SourceOver,
        P::RasterOp_SourceAndNotDestination, P::RasterOp_NotDestination,
        P::RasterOp_SourceXorDestination,    P::RasterOp_NotSourceOrNotDestination,
        P::RasterOp_SourceAndDestination,    P::RasterOp_NotSourceXorDestination,
        P::CompositionMode_SourceOver,       P::RasterOp_NotSourceOrDestination,
        P::CompositionMode_SourceOver,       P::RasterOp_SourceOrNotDestination,
        P::RasterOp_SourceOrDestination,     P::CompositionMode_SourceOver};
    // Values outside 1 to 16 fall back to a plain copy; for example 7 selects entry 6, XOR.
    return rop2 >= 1 && rop2 <= 16 ? kModes[rop2 - 1] : P::CompositionMode_SourceOver;
}

} // namespace

// Returns false for the no-op raster operation, so the caller neither charges nor draws. The
// composition mode chosen here is left set for the drawing that follows.
bool Player::setUpPenAndBrush(bool fill)
{
    if (dc_.rop2 == kR2Nop)
        return false;
    QColor penColour = dc_.pen.colour, brushColour = dc_.brush.colour;
    // These operations are drawn by recolouring the pen and brush rather than by a composition
    // mode.
    if (dc_.rop2 == kR2Black)
        penColour = brushColour = Qt::black;
    else if (dc_.rop2 == kR2White)
        penColour = brushColour = Qt::white;
    else if (dc_.rop2 == kR2NotCopyPen) {
        // Inverting rgb() flips the alpha byte too, but QColor built from a QRgb ignores alpha, so
        // only red, green and blue are inverted.
        penColour = QColor(~penColour.rgb());
        brushColour = QColor(~brushColour.rgb());
    }
    setMode(penMode(dc_.rop2));

    const Pen& pen = dc_.pen;
    // The low four bits hold the line style; any style not matched below draws solid.
    const int style = pen.style & 0x0F;
    if (style == kPsNull) {
        painter_.setPen(Qt::NoPen);
    } else {
        Qt::PenStyle qtStyle = Qt::SolidLine;
        if (style == kPsDash)
            qtStyle = Qt::DashLine;
        else if (style == kPsDot)
            qtStyle = Qt::DotLine;
        else if (style == kPsDashDot)
            qtStyle = Qt::DashDotLine;
        else if (style == kPsDashDotDot)
            qtStyle = Qt::DashDotDotLine;
        // Bits 8 to 11 hold the end cap and bits 12 to 15 the join; 1 and 2 choose square or bevel
        // and flat or miter, anything else round.
        const int cap = (pen.style >> 8) & 0x0F, join = (pen.style >> 12) & 0x0F;
        QPen qtPen(penColour, devicePenWidth(pen.width), qtStyle,
                   cap == 1   ? Qt::SquareCap
                   : cap == 2 ? Qt::FlatCap
                              : Qt::RoundCap,
                   join == 1   ? Qt::BevelJoin
                   : join == 2 ? Qt::MiterJoin
                               : Qt::RoundJoin);
        // A cosmetic pen's width is in device pixels and is not scaled by the painter's transform,
        // so devicePenWidth supplies that width.
        qtPen.setCosmetic(true);
        painter_.setPen(qtPen);
    }

    if (!fill || dc_.brush.style == kBsNull) {
        painter_.setBrush(Qt::NoBrush);
    } else if (!dc_.brush.pattern.isNull()) {
        QBrush brush(dc_.brush.pattern);
        brush.setTransform(transform().inverted()); // patterns repeat in picture pixels
        painter_.setBrush(brush);
    } else if (dc_.brush.style == kBsHatched) {
        static constexpr Qt::BrushStyle kHatches[] = {Qt::HorPattern,   Qt::VerPattern,
                                                      Qt::FDiagPattern, Qt::BDiagPattern,
                                                      Qt::CrossPattern, Qt::DiagCrossPattern};
        // The hatch is clamped so any stored value selects one of the six patterns.
        painter_.setBrush(QBrush(brushColour, kHatches[std::clamp(dc_.brush.hatch, 0, 5)]));
    } else {
        painter_.setBrush(brushColour);
    }
    return true;
}

void Player::drawShape(const QPainterPath& path)
{
    if (!setUpPenAndBrush(true))
        return;
    chargePath(path);
    // With an opaque background, the gaps of a hatch are filled with the background colour before
    // the hatch is drawn; solid and pattern brushes cover the whole shape anyway.
    if (dc_.brush.style == kBsHatched && dc_.opaqueBackground && dc_.brush.pattern.isNull())
        painter_.fillPath(path, dc_.bkColour);
    painter_.drawPath(path);
}

void Player::strokeShape(const QPainterPath& path)
{
    if (!setUpPenAndBrush(false))
        return;
    chargePath(path);
    // strokePath draws only the outline, whatever brush is set.
    painter_.strokePath(path, painter_.pen());
}

// Arc (0), pie (1) and chord (2): the part of the ellipse from the start radial anticlockwise
// to the end radial. Angles are taken on the picture, where the ellipse is drawn.
void Player::drawArc(const Record& r, int kind)
{
    // Box and radial points are mapped to the picture first, so angles are measured on the ellipse
    // as it appears, even under a mirrored or unevenly scaled mapping.
    const QTransform t = transform();
    const QRectF box = t.mapRect(reversedRect(r, 4));
    const QPointF end = t.map(QPointF(r.word(1), r.word(0)));
    const QPointF start = t.map(QPointF(r.word(3), r.word(2)));
    if (box.width() <= 0 || box.height() <= 0)
        return;
    const QPointF centre = box.center();
    // Dividing by the box size turns the ellipse into a circle, so the angle matches the one arcTo
    // takes; y is negated because picture y grows downward while angles grow anticlockwise.
    const auto angleOf = [&](QPointF p) {
        return qRadiansToDegrees(
            std::atan2(-(p.y() - centre.y()) / box.height(), (p.x() - centre.x()) / box.width()));
    };
    const double from = angleOf(start);
    double sweep = angleOf(end) - from;
    // From 90 to 0 degrees gives -90, which becomes 270; equal radials give a full 360.
    if (sweep <= 0)
        sweep += 360;

    QPainterPath path;
    if (kind == 1) {
        path.moveTo(centre);
        path.arcTo(box, from, sweep);
        path.closeSubpath();
    } else {
        path.arcMoveTo(box, from);
        path.arcTo(box, from, sweep);
        if (kind == 2)
            path.closeSubpath();
    }
    // The path is already in picture coordinates, so the transform is cleared for drawing and
    // applyTransform restores the logical mapping afterwards.
    painter_.resetTransform();
    if (kind == 0)
        strokeShape(path);
    else
        drawShape(path);
    applyTransform();
}

// The pen is made null so only the fill is drawn; brush and pen are restored so the selected
// objects stay unchanged.
void Player::fillWithBrush(const QPainterPath& path, const Brush& brush)
{
    const Brush kept = dc_.brush;
    const Pen keptPen = dc_.pen;
    dc_.brush = brush;
    dc_.pen.style = kPsNull;
    drawShape(path);
    dc_.brush = kept;
    dc_.pen = keptPen;
}

// Drawing: lines, shapes, pixels, regions, text and bitmaps.
bool Player::playDrawingRecord(const Record& r)
{
    switch (r.function) {
    case fn::kMoveTo:
        dc_.position = QPointF(r.word(1), r.word(0));
        break;
    case fn::kLineTo: {
        const QPointF to(r.word(1), r.word(0));
        QPainterPath path(dc_.position);
        path.lineTo(to);
        strokeShape(path);
        dc_.position = to;
        break;
    }
    case fn::kPolyline: {
        QPainterPath path;
        if (addPolygon(path, pointsAt(r, 2, pointCount(r)), Outline::Open))
            strokeShape(path);
        break;
    }
    case fn::kPolygon: {
        QPainterPath path;
        path.setFillRule(dc_.fillRule);
        if (addPolygon(path, pointsAt(r, 2, pointCount(r)), Outline::Closed))
            drawShape(path);
        break;
    }
    case fn::kPolyPolygon: {
        const uint16_t polygons = r.params.u16(0);
        // Each polygon's point count is one word after the polygon count, so the points start
        // after them: with 3 polygons, at = 2 + 6 = 8 bytes.
        std::size_t at = 2 + 2 * std::size_t{polygons};
        QPainterPath path;
        path.setFillRule(dc_.fillRule);
        for (std::size_t i = 0; i < polygons; ++i) {
            const std::size_t count = r.params.u16(2 + 2 * i);
            addPolygon(path, pointsAt(r, at, count), Outline::Closed);
            // Each point takes 4 bytes, two signed words.
            at += 4 * count;
        }
        drawShape(path);
        break;
    }
    case fn::kRectangle: {
        QPainterPath path;
        path.addRect(reversedRect(r, 0));
        drawShape(path);
        break;
    }
    case fn::kRoundRect: {
        QPainterPath path;
        // The record gives the corner ellipse's width and height; halving them gives the radii.
        path.addRoundedRect(reversedRect(r, 2), std::abs(r.word(1)) / 2.0, std::abs(r.word(0)) / 2.0);
        drawShape(path);
        break;
    }
    case fn::kEllipse: {
        QPainterPath path;
        path.addEllipse(reversedRect(r, 0));
        drawShape(path);
        break;
    }
    case fn::kArc:
        drawArc(r, 0);
        break;
    case fn::kPie:
        drawArc(r, 1);
        break;
    case fn::kChord:
        drawArc(r, 2);
        break;
    case fn::kSetPixel: {
        // The pixel is filled as exactly one device pixel at the floored mapped point, ignoring
        // the raster operation; save and restore keep the painter's transform.
        const QPointF at = transform().map(QPointF(r.word(3), r.word(2)));
        painter_.save();
        painter_.resetTransform();
        painter_.fillRect(QRect(QPoint(qFloor(at.x()), qFloor(at.y())), QSize(1, 1)),
                          colourAt(r.params, 0, dc_.palette.get()));
        painter_.restore();
        break;
    }
    case fn::kFillRegion: {
        // If either handle names an object of another kind, the record is skipped; only the
        // region's bounding box is filled.
        const auto* region = std::get_if<Region>(&objectAt(r.word(0)));
        const auto* brush = std::get_if<Brush>(&objectAt(r.word(1)));
        if (region && brush) {
            QPainterPath path;
            path.addRect(region->box);
            fillWithBrush(path, *brush);
        }
        break;
    }
    case fn::kTextOut:
        drawTextOut(r);
        break;
    case fn::kExtTextOut:
        drawExtTextOut(r);
        break;
    case fn::kPatBlt:
    case fn::kStretchDib:
    case fn::kDibStretchBlt:
    case fn::kStretchBlt:
    case fn::kDibBitBlt:
    case fn::kBitBlt:
        // blitOf returns a Blit for each of these six functions.
        blit(*blitOf(r));
        break;
    default:
        return false;
    }
    return true;
}

} // namespace platform::wmf::playing
