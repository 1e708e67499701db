#include "platform/metafile/WmfPlayer.h"

#include "platform/metafile/WmfPlaying.h"

namespace platform::wmf {
namespace playing {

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

// Each group plays its own records and answers false to the others. Escapes and the other
// records that no group plays leave the picture as it is.
void Player::playRecord(const Record& r)
{
    if (!playStateRecord(r) && !playObjectRecord(r) && !playClipRecord(r))
        playDrawingRecord(r);
}

} // namespace playing

namespace {

using namespace playing;

// The work one picture may cost, counted in pixels written: enough for a thousand fills of a
// full-screen picture, and, whatever the records ask for, a picture ready within a second or
// so. Past it the records left are not played and the picture keeps what was drawn.
constexpr std::uint64_t kWorkPerPicture = std::uint64_t{1} << 31;
// How long the records of one picture may play, whatever the count above says: a picture is
// loaded while the program waits for it, and a close request must not wait much longer.
constexpr std::chrono::milliseconds kMostPlayingTime{1000};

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
    case fn::kSetWindowExt:
        if (r.word(0) != 0 && r.word(1) != 0)
            return QRectF(0, 0, r.word(1), r.word(0));
        break;
    case fn::kMoveTo:
    case fn::kLineTo:
        addPoint(r.word(1), r.word(0));
        break;
    case fn::kSetPixel:
        addPoint(r.word(3), r.word(2));
        break;
    case fn::kPolyline:
    case fn::kPolygon:
        for (const QPointF& p : pointsAt(r, 2, pointCount(r)))
            addPoint(p.x(), p.y());
        break;
    case fn::kRectangle:
    case fn::kEllipse:
        bounds.add(reversedRect(r, 0));
        break;
    case fn::kRoundRect:
        bounds.add(reversedRect(r, 2));
        break;
    case fn::kArc:
    case fn::kPie:
    case fn::kChord:
        bounds.add(reversedRect(r, 4));
        break;
    case fn::kTextOut: {
        const std::size_t padded = (static_cast<std::size_t>(std::max<int16_t>(r.word(0), 0)) + 1) & ~1u;
        addPoint(r.params.s16(4 + padded), r.params.s16(2 + padded));
        break;
    }
    case fn::kExtTextOut:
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
