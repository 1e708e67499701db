#include "platform/metafile/WmfPlayer.h"

#include "platform/core/AnsiText.h"
#include "platform/metafile/WmfBitmap.h"
#include "platform/metafile/WmfText.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <optional>
#include <variant>

namespace platform::wmf {
namespace {

// Pen styles, brush styles, modes and raster operations of the drawing records.
constexpr int kPsSolid = 0, kPsDash = 1, kPsDot = 2, kPsDashDot = 3, kPsDashDotDot = 4, kPsNull = 5;
constexpr int kBsSolid = 0, kBsNull = 1, kBsHatched = 2;
constexpr int kMmIsotropic = 7;
constexpr int kBkTransparent = 1;
constexpr int kWinding = 2;
constexpr uint16_t kTaUpdateCp = 0x0001, kTaRight = 0x0002, kTaCenter = 0x0006, kTaBottom = 0x0008,
                   TaBaseline = 0x0018;
constexpr uint16_t kEtoOpaque = 0x0002, kEtoClipped = 0x0004, kEtoPdy = 0x2000;
constexpr int kR2Black = 1, kR2NotCopyPen = 4, kR2Nop = 11, kR2CopyPen = 13, kR2White = 16;
constexpr uint32_t kBlackness = 0x00000042, kDstInvert = 0x00550009, kPatInvert = 0x005A0049,
                   SrcInvert = 0x00660046, SrcAnd = 0x008800C6, Dest = 0x00AA0029, SrcPaint = 0x00EE0086,
                   NotSrcCopy = 0x00330008, Whiteness = 0x00FF0062;

// Saved states beyond this depth are not kept; a file cannot make us hold unbounded copies.
constexpr std::size_t kMaxSavedStates = 1024;
// A device font larger than this draws nothing sensible and only costs time.
constexpr double kMaxFontPixels = 4096;
// What a fresh device context draws text with: its system font, in pixels.
constexpr int kDefaultFontPixels = 16;

// The work one picture may cost, counted in pixels written: enough for a thousand fills of a
// full-screen picture, and, whatever the records ask for, a picture ready within a second or
// so. Past it the records left are not played and the picture keeps what was drawn.
constexpr std::uint64_t kWorkPerPicture = std::uint64_t{1} << 31;
// What every record costs before it draws anything, and each character shaped, in the same
// pixels: reading, mapping and state changes are not free, so a file of many records that each
// draw little is bounded too.
constexpr std::uint64_t kWorkPerRecord = 256;
constexpr std::uint64_t kWorkPerCharacter = 64;
// How long the records of one picture may play, whatever the count above says: a picture is
// loaded while the program waits for it, and a close request must not wait much longer.
constexpr std::chrono::milliseconds kMostPlayingTime{1000};

struct Pen
{
    int style = kPsSolid;
    int width = 0; // logical units; 0 is one pixel whatever the scale
    QColor colour = Qt::black;
};

struct Brush
{
    int style = kBsSolid;
    QColor colour = Qt::white;
    int hatch = 0;
    QImage pattern; // set for pattern brushes
};

struct Font
{
    int height = 0;
    int escapement = 0; // tenths of a degree, anticlockwise
    int weight = 0;
    bool italic = false, underline = false, strikeOut = false;
    uint8_t charset = 0;
    QString face;
};

using Palette = std::vector<QColor>;

struct Region
{
    QRectF box; // logical; regions are drawn and clipped as their bounding box
};

using Object = std::variant<std::monostate, Pen, Brush, Font, std::shared_ptr<const Palette>, Region>;

struct DcState
{
    QPointF windowOrg;
    QSizeF windowExt;
    int mapMode = 1;
    QColor textColour = Qt::black, bkColour = Qt::white;
    bool opaqueBackground = true;
    uint16_t textAlign = 0;
    Qt::FillRule fillRule = Qt::OddEvenFill;
    int rop2 = kR2CopyPen;
    Pen pen;
    Brush brush;
    Font font;
    std::shared_ptr<const Palette> palette;
    QPointF position;
    std::optional<QRegion> clip; // device pixels
};

QColor colourAt(const Bytes& bytes, std::size_t at, const Palette* palette)
{
    const uint8_t kind = bytes.u8(at + 3);
    if (kind == 0x01) { // palette index
        const uint16_t index = bytes.u16(at);
        return palette && index < palette->size() ? (*palette)[index] : QColor(Qt::black);
    }
    return QColor(bytes.u8(at), bytes.u8(at + 1), bytes.u8(at + 2));
}

QRectF rectFromCorners(double left, double top, double right, double bottom)
{
    return QRectF(QPointF(left, top), QPointF(right, bottom)).normalized();
}

// Rectangle parameters are stored bottom, right, top, left from word `first` on.
QRectF reversedRect(const Record& record, std::size_t first)
{
    return rectFromCorners(record.word(first + 3), record.word(first + 2), record.word(first + 1),
                           record.word(first));
}

std::vector<QPointF> pointsAt(const Record& record, std::size_t at, std::size_t count)
{
    if (!record.params.has(at, count * 4))
        throw ShortRecord();
    std::vector<QPointF> points;
    points.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        points.emplace_back(record.params.s16(at + 4 * i), record.params.s16(at + 4 * i + 2));
    return points;
}

std::size_t pointCount(const Record& record)
{
    const int16_t count = record.word(0);
    if (count < 0)
        throw ShortRecord();
    return static_cast<std::size_t>(count);
}

// A bitmap-copying record: where it draws, which part of the bitmap and where the bitmap is.
struct Blit
{
    uint32_t rop = 0;
    QRectF dest;  // logical, may have negative width or height (mirrored)
    QRect source; // pixels of the bitmap
    Bytes bitmap; // empty for the forms without a bitmap
    bool dib = true;
    bool sourceFromBottom = false;
    bool paletteIndices = false;
};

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
    case fn::PatBlt:
        blit.rop = record.params.u32(0);
        destAt(5, 4, 3, 2);
        return blit;
    case fn::StretchDib:
        blit.rop = record.params.u32(0);
        blit.paletteIndices = record.word(2) == 1;
        sourceAt(6, 5, 4, 3);
        destAt(10, 9, 8, 7);
        blit.bitmap = record.params.from(22);
        blit.sourceFromBottom = true;
        return blit;
    case fn::DibStretchBlt:
    case fn::StretchBlt:
        blit.rop = record.params.u32(0);
        blit.dib = record.function == fn::DibStretchBlt;
        if (record.hasWords((record.function >> 8) + 3u)) {
            destAt(10, 9, 8, 7);
        } else {
            sourceAt(5, 4, 3, 2);
            destAt(9, 8, 7, 6);
            blit.bitmap = record.params.from(20);
        }
        return blit;
    case fn::DibBitBlt:
    case fn::BitBlt:
        blit.rop = record.params.u32(0);
        blit.dib = record.function == fn::DibBitBlt;
        if (record.hasWords((record.function >> 8) + 3u)) {
            destAt(8, 7, 6, 5);
        } else {
            destAt(7, 6, 5, 4);
            blit.source = QRect(record.word(3), record.word(2), record.word(5), record.word(4));
            blit.bitmap = record.params.from(16);
        }
        return blit;
    default:
        return std::nullopt;
    }
}

QPainter::CompositionMode blitMode(uint32_t rop)
{
    switch (rop) {
    case SrcAnd:
        return QPainter::RasterOp_SourceAndDestination;
    case SrcPaint:
        return QPainter::RasterOp_SourceOrDestination;
    case SrcInvert:
    case kPatInvert:
        return QPainter::RasterOp_SourceXorDestination;
    case NotSrcCopy:
        return QPainter::RasterOp_NotSource;
    default:
        return QPainter::CompositionMode_SourceOver;
    }
}

QPainter::CompositionMode penMode(int rop2)
{
    switch (rop2) {
    case 2:
        return QPainter::RasterOp_NotSourceAndNotDestination;
    case 3:
        return QPainter::RasterOp_NotSourceAndDestination;
    case 5:
        return QPainter::RasterOp_SourceAndNotDestination;
    case 6:
        return QPainter::RasterOp_NotDestination;
    case 7:
        return QPainter::RasterOp_SourceXorDestination;
    case 8:
        return QPainter::RasterOp_NotSourceOrNotDestination;
    case 9:
        return QPainter::RasterOp_SourceAndDestination;
    case 10:
        return QPainter::RasterOp_NotSourceXorDestination;
    case 12:
        return QPainter::RasterOp_NotSourceOrDestination;
    case 14:
        return QPainter::RasterOp_SourceOrNotDestination;
    case 15:
        return QPainter::RasterOp_SourceOrDestination;
    default:
        return QPainter::CompositionMode_SourceOver;
    }
}

class Player
{
public:
    Player(QImage& image, const QRectF& window, uint16_t objectCount, const PlayLimits& limits)
        : image_(image), painter_(&image), objects_(objectCount), budget_(limits.work), time_(limits.time)
    {
        dc_.windowOrg = window.topLeft();
        dc_.windowExt = window.size();
        applyTransform();
    }

    PlayResult play(const std::vector<Record>& records)
    {
        const std::size_t played = playAll(records);
        painter_.end();
        if (rasterOpsUsed_)
            makeUndrawnRasterOpsOpaque();
        return {played, spent_};
    }

private:
    // The records played until the work allowed for the picture ran out.
    std::size_t playAll(const std::vector<Record>& records)
    {
        const auto deadline = std::chrono::steady_clock::now() + time_;
        for (std::size_t i = 0; i < records.size(); ++i) {
            if (spent_ >= budget_ || std::chrono::steady_clock::now() > deadline)
                return i;
            const Record& record = records[i];
            charge(kWorkPerRecord + (dc_.clip ? static_cast<std::uint64_t>(dc_.clip->rectCount()) : 0));
            try {
                playRecord(record);
            } catch (const ShortRecord&) {
                // A record whose counts overrun it draws nothing; the records after it are
                // still where the file says, so the picture goes on.
            }
        }
        return records.size();
    }

    void charge(std::uint64_t work)
    {
        spent_ = work > budget_ - std::min(spent_, budget_) ? budget_ : spent_ + work;
    }
    // The pixels of `device` that lie on the picture.
    void chargeArea(const QRectF& device)
    {
        const QRectF onPicture = device.intersected(QRectF(image_.rect()));
        if (!onPicture.isEmpty())
            charge(static_cast<std::uint64_t>(onPicture.width() * onPicture.height()) + 1);
    }
    // What painting `path` with the painter's present transform and pen touches.
    void chargePath(const QPainterPath& path)
    {
        const double pen = painter_.pen().style() == Qt::NoPen ? 0 : painter_.pen().widthF();
        chargeArea(painter_.worldTransform().mapRect(path.controlPointRect()).adjusted(-pen, -pen, pen, pen));
    }

    void playRecord(const Record& r);
    // The records by group; each answers false to a record of another group.
    bool playStateRecord(const Record& r);
    bool playObjectRecord(const Record& r);
    bool playClipRecord(const Record& r);
    bool playDrawingRecord(const Record& r);

    void setMode(QPainter::CompositionMode mode)
    {
        rasterOpsUsed_ = rasterOpsUsed_ || mode >= QPainter::RasterOp_SourceOrDestination;
        painter_.setCompositionMode(mode);
    }
    // Raster operations combine colours and leave alpha alone, so on the transparent parts of
    // the picture they leave colour without coverage, which no premultiplied pixel may hold.
    // Such pixels show their colour opaquely, as if the undrawn picture were black.
    void makeUndrawnRasterOpsOpaque()
    {
        for (int y = 0; y < image_.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image_.scanLine(y));
            for (int x = 0; x < image_.width(); ++x) {
                const QRgb p = line[x];
                const int alpha = qAlpha(p);
                if (qRed(p) > alpha || qGreen(p) > alpha || qBlue(p) > alpha)
                    line[x] = p | 0xFF000000u;
            }
        }
    }

    // Mapping from logical coordinates to picture pixels.
    QTransform transform() const
    {
        double sx = image_.width() / dc_.windowExt.width();
        double sy = image_.height() / dc_.windowExt.height();
        if (dc_.mapMode == kMmIsotropic) {
            const double s = std::min(std::abs(sx), std::abs(sy));
            sx = std::copysign(s, sx);
            sy = std::copysign(s, sy);
        }
        return QTransform(sx, 0, 0, sy, -dc_.windowOrg.x() * sx, -dc_.windowOrg.y() * sy);
    }
    void applyTransform() { painter_.setWorldTransform(transform()); }
    void applyClip()
    {
        painter_.resetTransform();
        if (dc_.clip)
            painter_.setClipRegion(*dc_.clip);
        else
            painter_.setClipping(false);
        applyTransform();
    }
    QRect deviceRect(const QRectF& logical) const { return transform().mapRect(logical).toRect(); }
    double devicePenWidth(int width) const
    {
        const double scaled = std::abs(width * transform().m11());
        const double limit = 2.0 * std::max(image_.width(), image_.height());
        return std::clamp(std::round(scaled), 1.0, limit);
    }

    // Object table.
    template <typename T> void create(T object)
    {
        const auto free = std::find_if(objects_.begin(), objects_.end(), [](const Object& o) {
            return std::holds_alternative<std::monostate>(o);
        });
        if (free == objects_.end())
            invalid();
        *free = std::move(object);
    }
    Object& objectAt(uint16_t index)
    {
        if (index >= objects_.size())
            invalid();
        return objects_[index];
    }
    void selectObject(uint16_t index);

    // Drawing.
    bool setUpPenAndBrush(bool fill);
    void drawShape(const QPainterPath& path);
    void strokeShape(const QPainterPath& path);
    void drawArc(const Record& r, int kind);
    void drawTextOut(const Record& r);
    void drawExtTextOut(const Record& r);
    void drawText(QPointF at, std::string_view bytes, const std::vector<double>& dx, uint16_t options,
                  const QRectF& box);
    void blit(const Blit& blit);
    void fillRect(const QRectF& logical, uint32_t rop);
    void fillWithBrush(const QPainterPath& path, const Brush& brush);

    QImage& image_;
    QPainter painter_;
    std::vector<Object> objects_;
    DcState dc_;
    std::vector<DcState> saved_;
    bool rasterOpsUsed_ = false;
    std::uint64_t budget_;
    std::chrono::milliseconds time_;
    std::uint64_t spent_ = 0;
};

void Player::selectObject(uint16_t index)
{
    const Object& object = objectAt(index);
    if (const auto* pen = std::get_if<Pen>(&object))
        dc_.pen = *pen;
    else if (const auto* brush = std::get_if<Brush>(&object))
        dc_.brush = *brush;
    else if (const auto* font = std::get_if<Font>(&object))
        dc_.font = *font;
    else if (const auto* region = std::get_if<Region>(&object)) {
        dc_.clip = QRegion(deviceRect(region->box));
        applyClip();
    }
}

bool Player::setUpPenAndBrush(bool fill)
{
    if (dc_.rop2 == kR2Nop)
        return false;
    QColor penColour = dc_.pen.colour, brushColour = dc_.brush.colour;
    if (dc_.rop2 == kR2Black)
        penColour = brushColour = Qt::black;
    else if (dc_.rop2 == kR2White)
        penColour = brushColour = Qt::white;
    else if (dc_.rop2 == kR2NotCopyPen) {
        penColour = QColor(~penColour.rgb());
        brushColour = QColor(~brushColour.rgb());
    }
    setMode(penMode(dc_.rop2));

    const Pen& pen = dc_.pen;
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
        const int cap = (pen.style >> 8) & 0x0F, join = (pen.style >> 12) & 0x0F;
        QPen qtPen(penColour, devicePenWidth(pen.width), qtStyle,
                   cap == 1   ? Qt::SquareCap
                   : cap == 2 ? Qt::FlatCap
                              : Qt::RoundCap,
                   join == 1   ? Qt::BevelJoin
                   : join == 2 ? Qt::MiterJoin
                               : Qt::RoundJoin);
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
        static constexpr Qt::BrushStyle hatches[] = {Qt::HorPattern,   Qt::VerPattern,
                                                     Qt::FDiagPattern, Qt::BDiagPattern,
                                                     Qt::CrossPattern, Qt::DiagCrossPattern};
        painter_.setBrush(QBrush(brushColour, hatches[std::clamp(dc_.brush.hatch, 0, 5)]));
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
    if (dc_.brush.style == kBsHatched && dc_.opaqueBackground && dc_.brush.pattern.isNull())
        painter_.fillPath(path, dc_.bkColour);
    painter_.drawPath(path);
}

void Player::strokeShape(const QPainterPath& path)
{
    if (!setUpPenAndBrush(false))
        return;
    chargePath(path);
    painter_.strokePath(path, painter_.pen());
}

// Arc (0), pie (1) and chord (2): the part of the ellipse from the start radial anticlockwise
// to the end radial. Angles are taken on the picture, where the ellipse is drawn.
void Player::drawArc(const Record& r, int kind)
{
    const QTransform t = transform();
    const QRectF box = t.mapRect(reversedRect(r, 4));
    const QPointF end = t.map(QPointF(r.word(1), r.word(0)));
    const QPointF start = t.map(QPointF(r.word(3), r.word(2)));
    if (box.width() <= 0 || box.height() <= 0)
        return;
    const QPointF centre = box.center();
    const auto angleOf = [&](QPointF p) {
        return qRadiansToDegrees(
            std::atan2(-(p.y() - centre.y()) / box.height(), (p.x() - centre.x()) / box.width()));
    };
    const double from = angleOf(start);
    double sweep = angleOf(end) - from;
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
    painter_.resetTransform();
    if (kind == 0)
        strokeShape(path);
    else
        drawShape(path);
    applyTransform();
}

void Player::drawText(QPointF at, std::string_view bytes, const std::vector<double>& dx, uint16_t options,
                      const QRectF& box)
{
    const QTransform t = transform();
    const Font& f = dc_.font;
    QFont font;
    if (!f.face.isEmpty())
        font.setFamily(f.face);
    const double scaleY = std::abs(t.m22());
    double pixels = f.height == 0 ? kDefaultFontPixels : std::abs(f.height) * scaleY;
    pixels = std::clamp(pixels, 1.0, kMaxFontPixels);
    font.setPixelSize(std::max(1, qRound(pixels)));
    if (f.height > 0) { // a cell height: ascent and descent together, not the em
        const double cell = QFontMetricsF(font).height();
        if (cell > 0)
            font.setPixelSize(std::max(1, qRound(std::min(pixels * pixels / cell, kMaxFontPixels))));
    }
    if (f.weight > 0)
        font.setWeight(static_cast<QFont::Weight>(std::clamp(f.weight, 1, 1000)));
    font.setItalic(f.italic);
    font.setUnderline(f.underline);
    font.setStrikeOut(f.strikeOut);
    const QFontMetricsF metrics(font);

    const QString text = decodeText(bytes, f.charset);
    const bool perCharacter = !dx.empty() && text.size() == static_cast<qsizetype>(bytes.size());
    double width = 0;
    if (perCharacter) {
        for (double step : dx)
            width += step * std::abs(t.m11());
    } else {
        width = metrics.horizontalAdvance(text);
    }

    const uint16_t align = dc_.textAlign;
    const QPointF reference = t.map((align & kTaUpdateCp) ? dc_.position : at);
    double x = 0;
    if ((align & kTaCenter) == kTaCenter)
        x = -width / 2;
    else if (align & kTaRight)
        x = -width;
    double baseline = metrics.ascent();
    if ((align & TaBaseline) == TaBaseline)
        baseline = 0;
    else if (align & kTaBottom)
        baseline = -metrics.descent();

    painter_.save();
    painter_.resetTransform();
    painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
    const QRect deviceBox = t.mapRect(box).toRect();
    QRectF visible = QRectF(image_.rect());
    if (dc_.clip)
        visible = visible.intersected(QRectF(dc_.clip->boundingRect()));
    if (options & kEtoOpaque) {
        chargeArea(QRectF(deviceBox));
        painter_.fillRect(deviceBox, dc_.bkColour);
    }
    if (options & kEtoClipped) {
        painter_.setClipRect(deviceBox, Qt::IntersectClip);
        visible = visible.intersected(QRectF(deviceBox));
    }
    painter_.translate(reference);
    painter_.rotate(-f.escapement / 10.0);
    const QTransform toDevice = painter_.worldTransform();
    if (dc_.opaqueBackground && !(options & kEtoOpaque)) {
        const QRectF background(x, baseline - metrics.ascent(), width, metrics.height());
        chargeArea(toDevice.mapRect(background));
        painter_.fillRect(background, dc_.bkColour);
    }
    painter_.setFont(font);
    painter_.setPen(dc_.textColour);
    charge(kWorkPerCharacter * static_cast<std::uint64_t>(text.size()));
    // Only the characters that can show are drawn: a glyph is rasterised whole, however little
    // of it lies on the picture. The margin of a font size takes in glyphs reaching beyond their
    // cell (italics, accents).
    const double margin = font.pixelSize();
    const QRectF shown =
        visible.isEmpty() ? QRectF()
                          : toDevice.inverted().mapRect(visible).adjusted(-margin, -margin, margin, margin);
    const double glyphWork = std::max(1.0, double(font.pixelSize()) * font.pixelSize());
    const auto lineShows = [&] {
        return !shown.isEmpty() && baseline + metrics.descent() >= shown.top() &&
               baseline - metrics.ascent() <= shown.bottom();
    };
    if (!lineShows()) {
        // nothing of the line lies on the picture
    } else if (perCharacter) {
        double pen = x;
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (pen >= shown.left() && pen <= shown.right()) {
                charge(static_cast<std::uint64_t>(glyphWork));
                painter_.drawText(QPointF(pen, baseline), QString(text[i]));
            }
            if (static_cast<std::size_t>(i) < dx.size())
                pen += dx[static_cast<std::size_t>(i)] * std::abs(t.m11());
        }
    } else if (x >= shown.left() && x + width <= shown.right()) {
        charge(static_cast<std::uint64_t>(glyphWork * static_cast<double>(text.size())));
        painter_.drawText(QPointF(x, baseline), text);
    } else {
        // The run of characters that meets the picture, found by their advances alone; the
        // run is drawn as one text, so that its own kerning holds.
        qsizetype first = -1, end = 0;
        double firstAt = 0, pen = x;
        for (qsizetype i = 0; i < text.size() && pen <= shown.right();) {
            const qsizetype length = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
            const double advance = metrics.horizontalAdvance(text.mid(i, length));
            if (first < 0 && pen + advance >= shown.left()) {
                first = i;
                firstAt = pen;
            }
            pen += advance;
            i += length;
            end = i;
        }
        if (first >= 0) {
            charge(static_cast<std::uint64_t>(glyphWork * static_cast<double>(end - first)));
            painter_.drawText(QPointF(firstAt, baseline), text.mid(first, end - first));
        }
    }
    painter_.restore();

    if (align & kTaUpdateCp) {
        const double advance = width / std::abs(t.m11());
        if ((align & kTaCenter) != kTaCenter)
            dc_.position.rx() += (align & kTaRight) ? -advance : advance;
    }
}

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

// PatBlt and the bitmap records without a bitmap: the rectangle filled by the raster operation.
void Player::fillRect(const QRectF& logical, uint32_t rop)
{
    QPainterPath path;
    path.addRect(logical.normalized());
    if (rop == Dest)
        return;
    if (rop == kBlackness || rop == Whiteness || rop == kDstInvert)
        chargeArea(painter_.worldTransform().mapRect(path.controlPointRect()));
    if (rop == kBlackness || rop == Whiteness) {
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
    const int rop2 = dc_.rop2;
    dc_.rop2 = rop == kPatInvert ? 7 : kR2CopyPen;
    fillWithBrush(path, dc_.brush);
    dc_.rop2 = rop2;
}

void Player::blit(const Blit& b)
{
    if (b.bitmap.size() == 0) {
        fillRect(b.dest, b.rop);
        return;
    }
    if (b.rop == Dest)
        return;
    QImage bitmap;
    if (b.dib)
        bitmap = decodeDib(b.bitmap, b.paletteIndices, dc_.palette ? *dc_.palette : Palette());
    else if (b.bitmap.has(0, 10))
        bitmap = decodeBitmap16(b.bitmap.sub(0, 10), b.bitmap.from(10), dc_.textColour, dc_.bkColour);
    charge(static_cast<std::uint64_t>(bitmap.width()) * static_cast<std::uint64_t>(bitmap.height()));
    if (bitmap.isNull())
        return;
    chargeArea(transform().mapRect(b.dest.normalized()));
    QRect source = b.source;
    if (source.width() == 0 || source.height() == 0)
        source = bitmap.rect();
    if (b.sourceFromBottom)
        source.moveTop(bitmap.height() - source.top() - source.height());
    source = source.normalized().intersected(bitmap.rect());
    if (source.isEmpty() || b.dest.width() == 0 || b.dest.height() == 0)
        return;
    const QImage part = bitmap.copy(source).mirrored(b.dest.width() < 0, b.dest.height() < 0);
    setMode(blitMode(b.rop));
    painter_.drawImage(b.dest.normalized(), part);
    painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

// Each group plays its own records and answers false to the others. Escapes and the other
// records that no group plays leave the picture as it is.
void Player::playRecord(const Record& r)
{
    if (!playStateRecord(r) && !playObjectRecord(r) && !playClipRecord(r))
        playDrawingRecord(r);
}

// State of the device context: mapping, colours, modes, saved states.
bool Player::playStateRecord(const Record& r)
{
    switch (r.function) {
    case fn::SetWindowOrg:
        dc_.windowOrg = QPointF(r.word(1), r.word(0));
        applyTransform();
        break;
    case fn::OffsetWindowOrg:
        dc_.windowOrg += QPointF(r.word(1), r.word(0));
        applyTransform();
        break;
    case fn::SetWindowExt:
        if (r.word(0) != 0 && r.word(1) != 0) {
            dc_.windowExt = QSizeF(r.word(1), r.word(0));
            applyTransform();
        }
        break;
    case fn::ScaleWindowExt:
        if (r.word(0) != 0 && r.word(2) != 0 && r.word(1) != 0 && r.word(3) != 0) {
            dc_.windowExt = QSizeF(dc_.windowExt.width() * r.word(3) / r.word(2),
                                   dc_.windowExt.height() * r.word(1) / r.word(0));
            applyTransform();
        }
        break;
    case fn::SetViewportOrg:
    case fn::SetViewportExt:
        // The picture is the viewport: the writer's device extents do not apply to it.
        break;
    case fn::SetMapMode:
        dc_.mapMode = r.word(0);
        applyTransform();
        break;
    case fn::SetBkColor:
        dc_.bkColour = colourAt(r.params, 0, dc_.palette.get());
        break;
    case fn::SetBkMode:
        dc_.opaqueBackground = r.word(0) != kBkTransparent;
        break;
    case fn::SetTextColor:
        dc_.textColour = colourAt(r.params, 0, dc_.palette.get());
        break;
    case fn::SetTextAlign:
        dc_.textAlign = static_cast<uint16_t>(r.word(0));
        break;
    case fn::SetPolyFillMode:
        dc_.fillRule = r.word(0) == kWinding ? Qt::WindingFill : Qt::OddEvenFill;
        break;
    case fn::SetRop2:
        dc_.rop2 = r.word(0);
        break;
    case fn::SetStretchBltMode:
        break; // bitmaps are always stretched by dropping or repeating pixels
    case fn::SaveDc:
        if (saved_.size() < kMaxSavedStates)
            saved_.push_back(dc_);
        break;
    case fn::RestoreDc: {
        const int16_t level = r.word(0);
        const long long index = level < 0 ? static_cast<long long>(saved_.size()) + level : level - 1LL;
        if (level != 0 && index >= 0 && index < static_cast<long long>(saved_.size())) {
            dc_ = saved_[static_cast<std::size_t>(index)];
            saved_.resize(static_cast<std::size_t>(index));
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
    case fn::CreatePenIndirect:
        create(Pen{r.word(0), r.word(1), colourAt(r.params, 6, dc_.palette.get())});
        break;
    case fn::CreateBrushIndirect:
        create(Brush{r.word(0), colourAt(r.params, 2, dc_.palette.get()), r.word(3), {}});
        break;
    case fn::DibCreatePatternBrush: {
        Brush brush;
        brush.pattern = decodeDib(r.params.from(4), r.word(1) == 1, dc_.palette ? *dc_.palette : Palette());
        if (brush.pattern.isNull())
            brush.colour = Qt::gray;
        create(std::move(brush));
        break;
    }
    case fn::CreatePatternBrush: {
        Brush brush;
        brush.pattern = decodeBitmap16(r.params.sub(0, 10), r.params.from(28), Qt::black, Qt::white);
        if (brush.pattern.isNull())
            brush.colour = Qt::gray;
        create(std::move(brush));
        break;
    }
    case fn::CreateFontIndirect: {
        Font font;
        font.height = r.word(0);
        font.escapement = r.word(2);
        font.weight = r.word(4);
        font.italic = r.params.u8(10) != 0;
        font.underline = r.params.u8(11) != 0;
        font.strikeOut = r.params.u8(12) != 0;
        font.charset = r.params.u8(13);
        const std::string_view face = r.params.from(18).view().substr(0, 32);
        font.face = toUnicode(face.substr(0, face.find('\0')));
        create(std::move(font));
        break;
    }
    case fn::CreatePalette: {
        const uint16_t count = static_cast<uint16_t>(r.word(1));
        auto palette = std::make_shared<Palette>();
        palette->reserve(count);
        for (std::size_t i = 0; i < count; ++i)
            palette->emplace_back(r.params.u8(4 + 4 * i), r.params.u8(5 + 4 * i), r.params.u8(6 + 4 * i));
        create(std::shared_ptr<const Palette>(std::move(palette)));
        break;
    }
    case fn::CreateRegion:
        create(Region{rectFromCorners(r.word(7), r.word(8), r.word(9), r.word(10))});
        break;
    case fn::SelectObject:
        selectObject(static_cast<uint16_t>(r.word(0)));
        break;
    case fn::SelectPalette:
        if (const auto* palette = std::get_if<std::shared_ptr<const Palette>>(&objectAt(r.word(0))))
            dc_.palette = *palette;
        break;
    case fn::DeleteObject:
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
    case fn::IntersectClipRect: {
        const QRegion rect(deviceRect(reversedRect(r, 0)));
        dc_.clip = dc_.clip ? dc_.clip->intersected(rect) : rect;
        applyClip();
        break;
    }
    case fn::ExcludeClipRect: {
        const QRegion rect(deviceRect(reversedRect(r, 0)));
        dc_.clip = dc_.clip.value_or(QRegion(image_.rect())).subtracted(rect);
        applyClip();
        break;
    }
    case fn::SelectClipRegion: {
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
    case fn::OffsetClipRegion:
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

// Drawing: lines, shapes, pixels, regions, text and bitmaps.
bool Player::playDrawingRecord(const Record& r)
{
    switch (r.function) {
    case fn::MoveTo:
        dc_.position = QPointF(r.word(1), r.word(0));
        break;
    case fn::LineTo: {
        const QPointF to(r.word(1), r.word(0));
        QPainterPath path(dc_.position);
        path.lineTo(to);
        strokeShape(path);
        dc_.position = to;
        break;
    }
    case fn::Polyline: {
        const auto points = pointsAt(r, 2, pointCount(r));
        if (points.size() >= 2) {
            QPainterPath path;
            path.addPolygon(QPolygonF(QList<QPointF>(points.begin(), points.end())));
            strokeShape(path);
        }
        break;
    }
    case fn::Polygon: {
        const auto points = pointsAt(r, 2, pointCount(r));
        if (points.size() >= 2) {
            QPainterPath path;
            path.setFillRule(dc_.fillRule);
            path.addPolygon(QPolygonF(QList<QPointF>(points.begin(), points.end())));
            path.closeSubpath();
            drawShape(path);
        }
        break;
    }
    case fn::PolyPolygon: {
        const uint16_t polygons = r.params.u16(0);
        std::size_t at = 2 + 2 * std::size_t{polygons};
        QPainterPath path;
        path.setFillRule(dc_.fillRule);
        for (std::size_t i = 0; i < polygons; ++i) {
            const std::size_t count = r.params.u16(2 + 2 * i);
            const auto points = pointsAt(r, at, count);
            at += 4 * count;
            if (points.size() >= 2) {
                path.addPolygon(QPolygonF(QList<QPointF>(points.begin(), points.end())));
                path.closeSubpath();
            }
        }
        drawShape(path);
        break;
    }
    case fn::Rectangle: {
        QPainterPath path;
        path.addRect(reversedRect(r, 0));
        drawShape(path);
        break;
    }
    case fn::RoundRect: {
        QPainterPath path;
        path.addRoundedRect(reversedRect(r, 2), std::abs(r.word(1)) / 2.0, std::abs(r.word(0)) / 2.0);
        drawShape(path);
        break;
    }
    case fn::Ellipse: {
        QPainterPath path;
        path.addEllipse(reversedRect(r, 0));
        drawShape(path);
        break;
    }
    case fn::Arc:
        drawArc(r, 0);
        break;
    case fn::Pie:
        drawArc(r, 1);
        break;
    case fn::Chord:
        drawArc(r, 2);
        break;
    case fn::SetPixel: {
        const QPointF at = transform().map(QPointF(r.word(3), r.word(2)));
        painter_.save();
        painter_.resetTransform();
        painter_.fillRect(QRect(QPoint(qFloor(at.x()), qFloor(at.y())), QSize(1, 1)),
                          colourAt(r.params, 0, dc_.palette.get()));
        painter_.restore();
        break;
    }
    case fn::FillRegion: {
        const auto* region = std::get_if<Region>(&objectAt(r.word(0)));
        const auto* brush = std::get_if<Brush>(&objectAt(r.word(1)));
        if (region && brush) {
            QPainterPath path;
            path.addRect(region->box);
            fillWithBrush(path, *brush);
        }
        break;
    }
    case fn::TextOut:
        drawTextOut(r);
        break;
    case fn::ExtTextOut:
        drawExtTextOut(r);
        break;
    case fn::PatBlt:
    case fn::StretchDib:
    case fn::DibStretchBlt:
    case fn::StretchBlt:
    case fn::DibBitBlt:
    case fn::BitBlt:
        blit(*blitOf(r));
        break;
    default:
        return false;
    }
    return true;
}

// TextOut: the length, the text padded to whole words, then the point (y first).
void Player::drawTextOut(const Record& r)
{
    const int16_t length = r.word(0);
    if (length < 0)
        throw ShortRecord();
    const std::size_t padded = (static_cast<std::size_t>(length) + 1) & ~std::size_t{1};
    const std::string_view text = r.params.sub(2, static_cast<std::size_t>(length)).view();
    const QPointF at(r.params.s16(4 + padded), r.params.s16(2 + padded));
    drawText(at, text, {}, 0, {});
}

// ExtTextOut: the point, the length, the options, the box when the options use one, the text
// padded to whole words and, when the record holds them, the advances between characters.
void Player::drawExtTextOut(const Record& r)
{
    const QPointF at(r.word(1), r.word(0));
    const int16_t length = r.word(2);
    const uint16_t options = static_cast<uint16_t>(r.word(3));
    if (length < 0)
        throw ShortRecord();
    std::size_t textAt = 8;
    QRectF box;
    if (options & (kEtoOpaque | kEtoClipped)) {
        box = rectFromCorners(r.word(4), r.word(5), r.word(6), r.word(7));
        textAt = 16;
    }
    const std::size_t count = static_cast<std::size_t>(length);
    const std::string_view text = r.params.sub(textAt, count).view();
    const std::size_t dxAt = textAt + ((count + 1) & ~std::size_t{1});
    const std::size_t stride = (options & kEtoPdy) ? 4 : 2;
    std::vector<double> dx;
    if (r.params.has(dxAt, count * stride)) {
        dx.reserve(count);
        for (std::size_t i = 0; i < count; ++i)
            dx.push_back(r.params.s16(dxAt + stride * i));
    }
    drawText(at, text, dx, options, box);
}

// The box around points and rectangles; QRectF::united would drop the empty ones.
struct Bounds
{
    double left = 0, top = 0, right = 0, bottom = 0;
    bool any = false;
    void add(double x, double y)
    {
        left = any ? std::min(left, x) : x;
        right = any ? std::max(right, x) : x;
        top = any ? std::min(top, y) : y;
        bottom = any ? std::max(bottom, y) : y;
        any = true;
    }
    void add(const QRectF& rect)
    {
        add(rect.left(), rect.top());
        add(rect.right(), rect.bottom());
    }
};

// The first window extent of the record, or else what it draws added to `bounds`.
std::optional<QRectF> windowOrBounds(const Record& r, Bounds& bounds)
{
    const auto addPoint = [&](double x, double y) { bounds.add(x, y); };
    switch (r.function) {
    case fn::SetWindowExt:
        if (r.word(0) != 0 && r.word(1) != 0)
            return QRectF(0, 0, r.word(1), r.word(0));
        break;
    case fn::MoveTo:
    case fn::LineTo:
        addPoint(r.word(1), r.word(0));
        break;
    case fn::SetPixel:
        addPoint(r.word(3), r.word(2));
        break;
    case fn::Polyline:
    case fn::Polygon:
        for (const QPointF& p : pointsAt(r, 2, pointCount(r)))
            addPoint(p.x(), p.y());
        break;
    case fn::Rectangle:
    case fn::Ellipse:
        bounds.add(reversedRect(r, 0));
        break;
    case fn::RoundRect:
        bounds.add(reversedRect(r, 2));
        break;
    case fn::Arc:
    case fn::Pie:
    case fn::Chord:
        bounds.add(reversedRect(r, 4));
        break;
    case fn::TextOut: {
        const std::size_t padded = (static_cast<std::size_t>(std::max<int16_t>(r.word(0), 0)) + 1) & ~1u;
        addPoint(r.params.s16(4 + padded), r.params.s16(2 + padded));
        break;
    }
    case fn::ExtTextOut:
        addPoint(r.word(1), r.word(0));
        break;
    default:
        if (const auto blit = blitOf(r))
            bounds.add(blit->dest.normalized());
        break;
    }
    return std::nullopt;
}

} // namespace

QRectF defaultWindow(const Metafile& metafile)
{
    Bounds bounds;
    for (const Record& r : metafile.records) {
        try {
            if (const auto window = windowOrBounds(r, bounds))
                return *window;
        } catch (const ShortRecord&) {
            // left out when drawn, so left out of the bounds too
        }
    }
    if (!bounds.any)
        return {};
    bounds.add(0, 0);
    return rectFromCorners(bounds.left, bounds.top, bounds.right, bounds.bottom);
}

PlayLimits defaultPlayLimits()
{
    return {kWorkPerPicture, kMostPlayingTime};
}

PlayResult play(const Metafile& metafile, QImage& image, const QRectF& window, const PlayLimits& limits)
{
    return Player(image, window, metafile.objectCount, limits).play(metafile.records);
}

} // namespace platform::wmf
