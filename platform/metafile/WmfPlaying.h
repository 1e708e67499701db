#pragma once
// Inside the metafile player: the device context the records change, the objects they make and
// the player that keeps them, shared by the units that play one group of records each
// (WmfStateRecords, WmfDrawingRecords, WmfTextRecords, WmfBitmapRecords).

#include "platform/metafile/WmfFormat.h"
#include "platform/metafile/WmfPlayer.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace platform::wmf::playing {

// Pen styles, brush styles, modes and raster operations of the drawing records.
constexpr int kPsSolid = 0, kPsDash = 1, kPsDot = 2, kPsDashDot = 3, kPsDashDotDot = 4, kPsNull = 5;
constexpr int kBsSolid = 0, kBsNull = 1, kBsHatched = 2;
constexpr int kMmIsotropic = 7;
constexpr int kBkTransparent = 1;
constexpr int kWinding = 2;
constexpr uint16_t kTaUpdateCp = 0x0001, kTaRight = 0x0002, kTaCenter = 0x0006, kTaBottom = 0x0008,
                   kTaBaseline = 0x0018;
constexpr uint16_t kEtoOpaque = 0x0002, kEtoClipped = 0x0004, kEtoPdy = 0x2000;
constexpr int kR2Black = 1, kR2NotCopyPen = 4, kR2Nop = 11, kR2CopyPen = 13, kR2White = 16;
constexpr uint32_t kBlackness = 0x00000042, kDstInvert = 0x00550009, kPatInvert = 0x005A0049,
                   kSrcInvert = 0x00660046, kSrcAnd = 0x008800C6, kDest = 0x00AA0029, kSrcPaint = 0x00EE0086,
                   kNotSrcCopy = 0x00330008, kWhiteness = 0x00FF0062;

// What every record costs before it draws anything, counted in pixels written as the work of a
// picture is: reading, mapping and state changes are not free, so a file of many records that
// each draw little is bounded too.
constexpr std::uint64_t kWorkPerRecord = 256;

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

QColor colourAt(const Bytes& bytes, std::size_t at, const Palette* palette);
QRectF rectFromCorners(double left, double top, double right, double bottom);
// Rectangle parameters are stored bottom, right, top, left from word `first` on.
QRectF reversedRect(const Record& record, std::size_t first);
std::vector<QPointF> pointsAt(const Record& record, std::size_t at, std::size_t count);
std::size_t pointCount(const Record& record);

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

// The blit of a bitmap-copying record (PatBlt among them); none for any other record.
std::optional<Blit> blitOf(const Record& record);

// Plays the records of one picture; each group of records is played in a unit of its own.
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

} // namespace platform::wmf::playing
