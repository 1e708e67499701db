#include "platform/metafile/WmfPlaying.h"

#include "platform/core/AnsiText.h"
#include "platform/metafile/WmfText.h"

#include <QFontMetricsF>
#include <QtMath>

// The text records: the font made for the device, the text laid out and drawn.
namespace platform::wmf::playing {
namespace {

// A device font larger than this draws nothing sensible and only costs time.
constexpr double kMaxFontPixels = 4096;
// What a fresh device context draws text with: its system font, in pixels.
constexpr int kDefaultFontPixels = 16;

// What each character shaped costs, in the same pixels as a record costs kWorkPerRecord.
constexpr std::uint64_t kWorkPerCharacter = 64;

} // namespace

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
    if ((align & kTaBaseline) == kTaBaseline)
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

} // namespace platform::wmf::playing
