/*
 * Exercises the metafile renderer end to end. MetafileBuilder writes metafile bytes record by
 * record, and either renderMetafile, or parseMetafile followed by play, turns them into a QImage.
 * The tests then probe chosen pixels of the logical frame, mapped to picture pixels. Most drawing
 * tests run once per entry of kFramings, so each scene is checked both through a placeable header
 * and through a window extent alone. Damage to the file's structure must raise platform::Failure
 * carrying kInvalid, while damage confined to one record only drops that record. The work tests
 * call play with explicit PlayLimits, so what gets drawn depends on the work budget rather than on
 * elapsed time.
 */
#include "platform/metafile/Metafile.h"
#include "platform/core/Failure.h"
#include "platform/metafile/WmfPlayer.h"
#include "platform/picture/Picture.h"
#include "tests/support/CraftedInputs.h"
#include "tests/support/TestApp.h"

#include <QDir>
#include <QFile>
#include <QTextStream>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

using namespace testing_support;

namespace {

// The exact message every refused metafile must carry; expectInvalid and the corpus test compare
// against it.
constexpr const char* kInvalid = "Metadatei ist ungültig";

// Builds metafiles record by record, in the little-endian words of the format.
class MetafileBuilder
{
public:
    // objects_ becomes the header's object-table size. The damaged-file test shows that a table of
    // 1 refuses a second created object, so a scene must ask for as many slots as it creates
    // objects.
    explicit MetafileBuilder(uint16_t objects = 4) : objects_(objects) {}

    // A record from its function and parameter words.
    MetafileBuilder& record(uint16_t function, std::vector<uint16_t> words)
    {
        // The size field counts the 16-bit words of the whole record: two for itself, one for the
        // function, then the parameters. A rectangle's four parameters give 7 words, which is 14
        // bytes.
        std::string r;
        putU32(r, static_cast<uint32_t>(3 + words.size()));
        putU16(r, function);
        for (uint16_t w : words)
            putU16(r, w);
        records_ += r;
        return *this;
    }
    // A record whose parameters are raw bytes (padded to whole words).
    MetafileBuilder& rawRecord(uint16_t function, std::string params)
    {
        // An odd length gets one zero byte so the word count covers every byte. The 29-byte font
        // record used below becomes 30 bytes, which is 15 parameter words and a size of 18.
        if (params.size() % 2)
            params += '\0';
        std::string r;
        putU32(r, static_cast<uint32_t>(3 + params.size() / 2));
        putU16(r, function);
        records_ += r + params;
        return *this;
    }
    MetafileBuilder& placeable(int16_t left, int16_t top, int16_t right, int16_t bottom, uint16_t inch)
    {
        // The placeable header is the key double word, a zero handle, the bounding box, units per
        // inch, a zero reserved double word and a checksum: 22 bytes in all. Clearing first lets a
        // second call replace the header instead of stacking two.
        placeable_.clear();
        putU32(placeable_, 0x9AC6CDD7u);
        for (int16_t v : {int16_t{0}, left, top, right, bottom})
            putU16(placeable_, static_cast<uint16_t>(v));
        putU16(placeable_, inch);
        putU32(placeable_, 0);
        // The checksum is the XOR of the ten words already written (bytes 0 to 19), read back
        // little-endian.
        uint16_t sum = 0;
        for (std::size_t i = 0; i < 20; i += 2)
            sum ^= static_cast<uint16_t>(static_cast<uint8_t>(placeable_[i]) |
                                         static_cast<uint8_t>(placeable_[i + 1]) << 8);
        putU16(placeable_, sum);
        return *this;
    }
    // The window-extent record stores y before x, the reverse of the arguments.
    MetafileBuilder& windowExt(int16_t x, int16_t y) { return record(0x020C, {u(y), u(x)}); }
    // Solid brush: style 0, then the COLORREF split into low and high words, then hatch 0.
    MetafileBuilder& solidBrush(uint32_t rgb) { return record(0x02FC, {0, lo(rgb), hi(rgb), 0}); }
    // Style 5 with zero width and colour; the tests select it so that filled shapes get no
    // outline.
    MetafileBuilder& nullPen() { return record(0x02FA, {5, 0, 0, 0, 0}); }
    MetafileBuilder& pen(uint32_t rgb, int16_t width = 0)
    {
        // The width goes in the first word of the width point; the second stays 0.
        return record(0x02FA, {0, u(width), 0, lo(rgb), hi(rgb)});
    }
    // Tests select each object by the slot it takes in creation order, starting at 0. PastTheBound
    // deletes slot 1 so that the next brush takes it again.
    MetafileBuilder& select(uint16_t index) { return record(0x012D, {index}); }
    MetafileBuilder& rectangle(int16_t l, int16_t t, int16_t r, int16_t b)
    {
        // The corners are stored in reverse: bottom, right, top, left.
        return record(0x041B, {u(b), u(r), u(t), u(l)});
    }

    // Concatenates the placeable header (if any), the 18-byte standard header, the records and a
    // closing end record. The size field counts the header and records but not the placeable
    // header: an empty builder gives 18 + 6 bytes, so 12 words.
    std::string bytes() const
    {
        std::string body = records_;
        // Without this closing record the file is refused, as the "no META_EOF" case checks.
        putU32(body, 3); // META_EOF
        putU16(body, 0);
        std::string header;
        // The header words are: type 1, header size 9 words, version 0x0300, then file size,
        // object count, largest record (written as 0) and member count (0).
        putU16(header, 1);
        putU16(header, 9);
        putU16(header, 0x0300);
        putU32(header, static_cast<uint32_t>((18 + body.size()) / 2));
        putU16(header, objects_);
        putU32(header, 0);
        putU16(header, 0);
        return placeable_ + header + body;
    }

    // Reinterprets a signed coordinate as the word stored, so -1000 becomes 0xFC18.
    static uint16_t u(int16_t v) { return static_cast<uint16_t>(v); }
    // lo and hi split a double word into the two stored words, low first; kBlue 0xFF0000 gives lo
    // 0x0000 and hi 0x00FF.
    static uint16_t lo(uint32_t v) { return static_cast<uint16_t>(v & 0xFFFF); }
    static uint16_t hi(uint32_t v) { return static_cast<uint16_t>(v >> 16); }
    // Little-endian: the low byte is written first.
    static void putU16(std::string& s, uint16_t v)
    {
        s += static_cast<char>(v & 0xFF);
        s += static_cast<char>(v >> 8);
    }
    static void putU32(std::string& s, uint32_t v)
    {
        putU16(s, lo(v));
        putU16(s, hi(v));
    }

private:
    uint16_t objects_;
    // Stays empty unless placeable() was called, so bytes() then writes a plain file.
    std::string placeable_;
    // The encoded records so far, without the end record that bytes() appends.
    std::string records_;
};

// COLORREF values are 0x00BBGGRR.
constexpr uint32_t kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000;

QRgb at(const QImage& image, int x, int y)
{
    return image.pixel(x, y);
}

// A match needs full opacity as well as equal red, green and blue, so a partly covered antialiased
// edge pixel does not count.
bool isColour(QRgb pixel, QColor colour)
{
    return qAlpha(pixel) == 255 && qRed(pixel) == colour.red() && qGreen(pixel) == colour.green() &&
           qBlue(pixel) == colour.blue();
}

// Fails the test if rendering returns normally, and also if it throws a Failure with another
// message. Other exception types are not caught here.
void expectInvalid(const std::string& bytes, const std::string& what)
{
    try {
        platform::renderMetafile(bytes);
        ADD_FAILURE() << what << ": rendered";
    } catch (const platform::Failure& failure) {
        EXPECT_EQ(failure.message(), kInvalid) << what;
    }
}

// Every scene is drawn in a 200 x 100 logical frame, once through a placeable header at 192
// units per inch (a 100 x 50 picture, half scale) and once through a window extent alone (a
// 200 x 100 picture, full scale).
struct Framing
{
    const char* name;
    // Chooses whether framed() sizes the frame with a placeable header or with a window-extent
    // record.
    bool placeable;
    // Picture pixels per logical unit that the test expects; px uses it to place probes.
    double scale;
    // The picture size renderScene checks.
    QSize size;
};
const Framing kFramings[] = {{"window extent", false, 1.0, {200, 100}},
                             {"placeable header", true, 0.5, {100, 50}}};

// Starts a builder whose frame is 200 x 100 logical units. At 192 units per inch, the placeable
// variant is expected to come out at half scale, per kFramings.
MetafileBuilder framed(const Framing& framing, uint16_t objects = 4)
{
    MetafileBuilder builder(objects);
    if (framing.placeable)
        builder.placeable(0, 0, 200, 100, 192);
    else
        builder.windowExt(200, 100);
    return builder;
}

// Builds and renders one scene and checks the picture size. The image is returned even when that
// check fails, so the later pixel checks still report on their own.
QImage renderScene(const Framing& framing, const std::function<void(MetafileBuilder&)>& scene)
{
    testApp();
    MetafileBuilder builder = framed(framing);
    scene(builder);
    const QImage image = platform::renderMetafile(builder.bytes());
    EXPECT_EQ(image.size(), framing.size) << framing.name;
    return image;
}

// Maps a logical point to a picture pixel, truncating. For example (42, 22) stays (42, 22) at full
// scale and becomes (21, 11) at half scale.
QPoint px(const Framing& f, double x, double y)
{
    return QPoint(static_cast<int>(x * f.scale), static_cast<int>(y * f.scale));
}

TEST(Metafile, FilledRectangleLandsWhereItsCornersSay)
{
    for (const Framing& f : kFramings) {
        const QImage image = renderScene(f, [](MetafileBuilder& b) {
            // The brush takes slot 0 and the null pen slot 1, so the rectangle is filled without
            // an outline.
            b.solidBrush(kBlue).select(0).nullPen().select(1).rectangle(40, 20, 120, 80);
        });
        // Inside probes sit 2 to 4 units in from the corners; outside probes lie 10 units past
        // each edge, plus the origin.
        for (QPoint p : {px(f, 42, 22), px(f, 80, 50), px(f, 116, 76)})
            EXPECT_TRUE(isColour(image.pixel(p), Qt::blue))
                << f.name << " inside at " << p.x() << "," << p.y();
        for (QPoint p : {px(f, 30, 50), px(f, 130, 50), px(f, 80, 10), px(f, 80, 90), px(f, 0, 0)})
            EXPECT_EQ(qAlpha(image.pixel(p)), 0) << f.name << " outside at " << p.x() << "," << p.y();
    }
}

TEST(Metafile, PolylineDrawsAlongItsPoints)
{
    for (const Framing& f : kFramings) {
        const QImage image = renderScene(f, [](MetafileBuilder& b) {
            // Point count, then x,y pairs: (20,20), (180,20), (180,80). The pen takes slot 0.
            b.pen(kRed).select(0).record(0x0325, {3, 20, 20, 180, 20, 180, 80}); // 3 points
        });
        // Along the horizontal leg at y 20, down the vertical one at x 180.
        const QPoint horizontal = px(f, 100, 20), vertical = px(f, 180, 50);
        EXPECT_TRUE(isColour(at(image, horizontal.x(), horizontal.y()), Qt::red)) << f.name;
        EXPECT_TRUE(isColour(at(image, vertical.x(), vertical.y()), Qt::red)) << f.name;
        // The polyline is open: nothing on the diagonal that would close it.
        const QPoint diagonal = px(f, 100, 50);
        // A closing segment from (180,80) back to (20,20) would pass through (100,50).
        EXPECT_EQ(qAlpha(at(image, diagonal.x(), diagonal.y())), 0) << f.name;
        // (100,30) lies between the first leg and where that diagonal would run.
        const QPoint below = px(f, 100, 30);
        EXPECT_EQ(qAlpha(at(image, below.x(), below.y())), 0) << f.name;
    }
}

// Pixels of a colour inside and outside a rectangle of the picture.
std::pair<int, int> countInAndOut(const QImage& image, const QRect& box,
                                  const std::function<bool(QRgb)>& match)
{
    // Every pixel is tested once. A QRect built from two points includes its bottom-right corner.
    int in = 0, out = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (match(image.pixel(x, y)))
                (box.contains(x, y) ? in : out)++;
    return {in, out};
}

TEST(Metafile, TextIsDrawnInTheTextColourBelowAndRightOfItsPoint)
{
    for (const Framing& f : kFramings) {
        const QImage image = renderScene(f, [](MetafileBuilder& b) {
            std::string font(18, '\0'); // height -40 (an em of 40 units), everything else default
            // Bytes 0xD8, 0xFF form the word 0xFFD8, which is -40 read as signed.
            font[0] = static_cast<char>(0xD8);
            font[1] = static_cast<char>(0xFF);
            // The face name follows the 18 fixed bytes.
            font += "DejaVu Sans";
            b.rawRecord(0x02FB, font).select(0);
            b.record(0x0209, {MetafileBuilder::lo(kGreen), MetafileBuilder::hi(kGreen)}); // text colour
            b.record(0x0102, {1});                                                        // transparent
            b.record(0x0521, {2, 'H' | 'H' << 8, 20, 60});                                // "HH" at (60, 20)
        });
        // The colour test is loose because glyph edges are antialiased: mostly green, little red
        // or blue, and over half opaque.
        const auto greenish = [](QRgb p) {
            return qAlpha(p) > 128 && qGreen(p) > 100 && qRed(p) < 60 && qBlue(p) < 60;
        };
        // The box reaches 80 x 50 units right of and below the reference point. Nothing green may
        // fall outside it.
        const QRect box(px(f, 60, 20), px(f, 60 + 80, 20 + 50));
        const auto [in, out] = countInAndOut(image, box, greenish);
        EXPECT_GT(in, 20) << f.name;
        EXPECT_EQ(out, 0) << f.name;
    }
}

// A 2 x 2 24-bit DIB, bottom-up: its first row in the file is the bottom row of the picture.
std::string twoByTwoDib()
{
    // 40-byte info header: its own size, width 2, height 2 (positive, so rows run bottom-up), one
    // plane, 24 bits per pixel, then six zero fields.
    std::string dib;
    MetafileBuilder::putU32(dib, 40);
    MetafileBuilder::putU32(dib, 2);
    MetafileBuilder::putU32(dib, 2);
    MetafileBuilder::putU16(dib, 1);
    MetafileBuilder::putU16(dib, 24);
    for (int i = 0; i < 6; ++i)
        MetafileBuilder::putU32(dib, 0);
    // Each pixel is stored blue, green, red.
    const auto pixel = [&](uint8_t r, uint8_t g, uint8_t b) { dib += {char(b), char(g), char(r)}; };
    pixel(0, 0, 255); // bottom left blue
    pixel(255, 255, 255);
    // Each 6-byte row is padded to a multiple of 4, so 2 zero bytes follow it.
    dib += std::string(2, '\0');
    pixel(255, 0, 0); // top left red
    pixel(0, 255, 0); // top right green
    dib += std::string(2, '\0');
    return dib;
}

TEST(Metafile, StretchedDibKeepsItsRowsTheRightWayUp)
{
    for (const Framing& f : kFramings) {
        const QImage image = renderScene(f, [](MetafileBuilder& b) {
            std::string params;
            for (uint16_t w :
                 {uint16_t(0x0020), uint16_t(0x00CC),                              // SRCCOPY
                  uint16_t(0), uint16_t(2), uint16_t(2), uint16_t(0), uint16_t(0), // usage, source
                  uint16_t(60), uint16_t(80), uint16_t(20), uint16_t(40)})         // destination
                MetafileBuilder::putU16(params, w);
            // The DIB follows directly after the parameter words.
            b.rawRecord(0x0F43, params + twoByTwoDib());
        });
        // Destination (40, 20) 80 x 60: each DIB pixel covers 40 x 30 units.
        EXPECT_TRUE(isColour(image.pixel(px(f, 60, 35)), Qt::red)) << f.name;
        // The probes sit inside the four 40 x 30 cells: x 60 and 100 pick the columns, y 35 and 65
        // pick the rows.
        EXPECT_TRUE(isColour(image.pixel(px(f, 100, 35)), Qt::green)) << f.name;
        EXPECT_TRUE(isColour(image.pixel(px(f, 60, 65)), Qt::blue)) << f.name;
        EXPECT_TRUE(isColour(image.pixel(px(f, 100, 65)), Qt::white)) << f.name;
        // These probes lie 10 units beyond the left and right edges of the destination.
        EXPECT_EQ(qAlpha(image.pixel(px(f, 30, 35))), 0) << f.name;
        EXPECT_EQ(qAlpha(image.pixel(px(f, 130, 65))), 0) << f.name;
    }
}

TEST(Metafile, RestoredStateAndClippingShapeWhatIsDrawn)
{
    // Window-extent framing only, so pixel coordinates equal logical units.
    const Framing& f = kFramings[0];
    const QImage image = renderScene(f, [](MetafileBuilder& b) {
        b.nullPen().select(0).solidBrush(kRed).select(1);
        b.record(0x001E, {}); // SaveDC
        // The blue brush takes slot 2 and is current only inside the saved state.
        b.solidBrush(kBlue).select(2);
        b.record(0x0416, {100, 100, 0, 0});            // IntersectClipRect (0, 0)-(100, 100)
        b.record(0x0127, {static_cast<uint16_t>(-1)}); // RestoreDC(-1): red brush, no clip again
        // Spans both halves. Red everywhere shows that the restore undid both the brush and the
        // clip.
        b.rectangle(10, 10, 190, 90);
        b.record(0x0416, {100, 100, 0, 0}); // now clip to the left half
        // Green takes slot 3, filling the default table of 4; its band from y 40 to 60 is clipped
        // at x 100.
        b.solidBrush(kGreen).select(3).rectangle(10, 40, 190, 60);
    });
    EXPECT_TRUE(isColour(image.pixel(20, 20), Qt::red));
    EXPECT_TRUE(isColour(image.pixel(150, 20), Qt::red)) << "clip of the restored state still applied";
    EXPECT_TRUE(isColour(image.pixel(50, 50), Qt::green));
    // (150,50) is in the green band but right of the clip, so it keeps the earlier red.
    EXPECT_TRUE(isColour(image.pixel(150, 50), Qt::red)) << "drawn outside the clip rectangle";
}

TEST(Metafile, RasterOperationsLeaveValidPixels)
{
    const Framing& f = kFramings[0];
    const QImage image = renderScene(f, [](MetafileBuilder& b) {
        b.nullPen().select(0).solidBrush(kRed).select(1).rectangle(0, 0, 100, 100);
        b.record(0x0104, {7}); // R2_XORPEN
        // Blue overlaps red from x 50 to 100 and covers the undrawn picture from x 100 to 150.
        b.solidBrush(kBlue).select(2).rectangle(50, 20, 150, 80);
    });
    EXPECT_TRUE(isColour(image.pixel(75, 50), Qt::magenta)) << "red XOR blue";
    EXPECT_TRUE(isColour(image.pixel(125, 50), Qt::blue)) << "blue XOR the undrawn picture";
    EXPECT_TRUE(isColour(image.pixel(25, 50), Qt::red));
    // 0 is fully transparent, because nothing reached x 175.
    EXPECT_EQ(image.pixel(175, 50), 0u);
    // Premultiplied pixels as stored: no channel may exceed the alpha.
    ASSERT_EQ(image.format(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // Reads the stored words directly, since pixel() would return a converted,
            // unpremultiplied value.
            const QRgb p = reinterpret_cast<const QRgb*>(image.constScanLine(y))[x];
            ASSERT_LE(std::max({qRed(p), qGreen(p), qBlue(p)}), qAlpha(p)) << x << "," << y;
        }
}

TEST(Metafile, PictureFromAWmfFileKeepsTheMetafileKind)
{
    testApp();
    const QString path = makeTempDir() + "/box.wmf";
    // Placeable framing of 200 x 100 units at 192 per inch, so the loaded picture must measure 100
    // x 50, as in kFramings.
    writeFile(path, framed(kFramings[1]).solidBrush(kBlue).select(0).rectangle(0, 0, 200, 100).bytes());
    const platform::Picture picture = platform::Picture::loadFromFile(path.toStdString());
    EXPECT_EQ(picture.kind(), platform::Picture::Kind::Metafile);
    EXPECT_EQ(picture.size(), QSize(100, 50));
}

// Takes the bytes by value and overwrites the little-endian word at offset at in the copy. The
// offset must leave two bytes behind it.
std::string withWord(std::string bytes, std::size_t at, uint16_t value)
{
    bytes[at] = static_cast<char>(value & 0xFF);
    bytes[at + 1] = static_cast<char>(value >> 8);
    return bytes;
}

TEST(Metafile, DamagedFilesFailWithTheMessage)
{
    testApp();
    // The plain file has no placeable header, so its header starts at 0 and its first record at
    // 18.
    const std::string plain =
        MetafileBuilder().windowExt(100, 100).solidBrush(kRed).select(0).rectangle(1, 1, 9, 9).bytes();
    const std::string placeable =
        MetafileBuilder().placeable(0, 0, 100, 100, 96).rectangle(1, 1, 9, 9).bytes();
    // Both files must render, so each refusal below comes from its damage alone.
    ASSERT_NO_THROW(platform::renderMetafile(plain));
    ASSERT_NO_THROW(platform::renderMetafile(placeable));
    const std::size_t firstRecord = 18;

    // Offsets into the plain file: 0 type, 2 header size, 4 version, and 18 and 20 the low and
    // high words of the first record's size. Cutting 10 bytes removes the 6-byte end record and 4
    // bytes of the rectangle. Sizes under 3 words cannot hold their own size and function. An
    // empty box has left equal to right.
    const std::map<std::string, std::string> cases = {
        {"empty", ""},
        {"header only", plain.substr(0, 18)},
        {"cut inside a record", plain.substr(0, plain.size() - 10)},
        {"no META_EOF", plain.substr(0, plain.size() - 6)},
        {"record size 0", withWord(plain, firstRecord, 0)},
        {"record size 2", withWord(plain, firstRecord, 2)},
        {"record size past the end", withWord(plain, firstRecord, 0x7FFF)},
        {"record size high word past the end", withWord(plain, firstRecord + 2, 1)},
        {"type 3", withWord(plain, 0, 3)},
        {"header size 10", withWord(plain, 2, 10)},
        {"version 0x0200", withWord(plain, 4, 0x0200)},
        {"zero units per inch", MetafileBuilder().placeable(0, 0, 100, 100, 0).bytes()},
        {"empty placeable box", MetafileBuilder().placeable(0, 0, 0, 100, 96).bytes()},
        {"nothing to size the picture by", MetafileBuilder().bytes()},
        {"select beyond the object table", MetafileBuilder(1).windowExt(10, 10).select(1).bytes()},
        {"object table full", MetafileBuilder(1).windowExt(10, 10).nullPen().nullPen().bytes()},
    };
    // The map runs the cases in name order, each reported by its name.
    for (const auto& [what, bytes] : cases)
        expectInvalid(bytes, what);
}

// Fields that common readers do not look at: a wrong checksum in the placeable header, and a
// file size in the header that disagrees with the file (bytes after META_EOF, or the
// placeable header counted in). Such files draw as if the fields were right.
TEST(Metafile, ChecksumAndSizeFieldDoNotDecide)
{
    testApp();
    const auto scene = [](MetafileBuilder& b) {
        // Table of 2: the null pen takes slot 0 and the red brush slot 1.
        return b.nullPen().select(0).solidBrush(kRed).select(1).rectangle(10, 10, 50, 50).bytes();
    };
    const std::string placeable = scene(MetafileBuilder(2).placeable(0, 0, 100, 100, 96));
    const std::string plain = scene(MetafileBuilder(2).windowExt(100, 100));
    const QImage wantPlaceable = platform::renderMetafile(placeable);
    const QImage wantPlain = platform::renderMetafile(plain);
    // The header's size double word is 6 bytes into the header, which starts after the 22-byte
    // placeable header.
    const std::size_t sizeField = 22 + 6;
    // The correct size in words of header and records. Adding 11 counts in the 22-byte placeable
    // header; only the low word is written, and it holds the whole value for a file this small.
    const uint32_t words = static_cast<uint32_t>((placeable.size() - 22) / 2);

    const struct
    {
        const char* what;
        std::string bytes;
        // A reference to one of the two reference images above, which outlive the array.
        const QImage& want;
    } cases[] = {
        {"checksum 0x1234", withWord(placeable, 20, 0x1234), wantPlaceable},
        {"checksum 0", withWord(placeable, 20, 0), wantPlaceable},
        {"placeable header counted in the size",
         withWord(placeable, sizeField, static_cast<uint16_t>(words + 11)), wantPlaceable},
        {"size too small, bytes after META_EOF", withWord(plain + std::string(37, '\x5A'), 6, 3), wantPlain},
        {"size far too large", withWord(withWord(plain, 6, 0xFFFF), 8, 0x7FFF), wantPlain},
    };
    for (const auto& c : cases) {
        QImage image;
        ASSERT_NO_THROW(image = platform::renderMetafile(c.bytes)) << c.what;
        EXPECT_EQ(image, c.want) << c.what;
    }
}

// A frame larger than any picture we draw into is drawn smaller, keeping its proportions, so a
// small drawing in a huge frame still shows.
TEST(Metafile, LargeFramesAreDrawnSmaller)
{
    testApp();
    // From the expected sizes: an 8000 frame drawn into 4096 halves it. A 64000 by 100 box at 8192
    // wide gives 8192 * 100 / 64000 = 12.8, expected as 12.
    const struct
    {
        const char* what;
        std::string bytes;
        QSize want;
    } cases[] = {
        {"window extent 8000 x 8000",
         MetafileBuilder(2)
             .windowExt(8000, 8000)
             .nullPen()
             .select(0)
             .solidBrush(kRed)
             .select(1)
             .rectangle(0, 0, 4000, 4000)
             .bytes(),
         {4096, 4096}},
        {"window extent 30000 x 30000",
         MetafileBuilder().windowExt(30000, 30000).rectangle(0, 0, 3000, 3000).bytes(),
         {4096, 4096}},
        {"placeable box 64000 inches wide",
         MetafileBuilder().placeable(-32000, 0, 32000, 100, 1).rectangle(0, 0, 10, 10).bytes(),
         {8192, 12}},
        {"window extent 10000 x 1",
         MetafileBuilder().windowExt(10000, 1).rectangle(0, 0, 10, 1).bytes(),
         {8192, 1}},
    };
    for (const auto& c : cases) {
        QImage image;
        ASSERT_NO_THROW(image = platform::renderMetafile(c.bytes)) << c.what;
        EXPECT_EQ(image.size(), c.want) << c.what;
    }
    // The rectangle covers half of each side of the 8000 frame, which is 2048 pixels. So
    // (2040,2040) is inside it and (2060,2060) is not.
    const QImage quarter = platform::renderMetafile(cases[0].bytes);
    EXPECT_TRUE(isColour(quarter.pixel(10, 10), Qt::red));
    EXPECT_TRUE(isColour(quarter.pixel(2040, 2040), Qt::red));
    EXPECT_EQ(quarter.pixel(2060, 2060), 0u);
}

// A record whose own counts overrun it is left out; the file's structure around it is sound,
// so the records after it still draw.
TEST(Metafile, RecordsThatOverrunThemselvesAreLeftOut)
{
    testApp();
    const std::map<std::string, std::function<void(MetafileBuilder&)>> cases = {
        {"polygon longer than its record",
         [](MetafileBuilder& b) {
             // Claims 5 points but has room for 2.
             b.record(0x0324, {5, 1, 1, 2, 2});
         }},
        {"negative point count", [](MetafileBuilder& b) { b.record(0x0325, {0xFFFF}); }},
        {"poly-polygon counts past the record",
         [](MetafileBuilder& b) {
             // Two polygons of 3 and 900 points, with room for one point.
             b.record(0x0538, {2, 3, 900, 1, 1});
         }},
        {"text longer than its record",
         [](MetafileBuilder& b) {
             // Claims 40 characters but holds one word of text.
             b.record(0x0521, {40, 'A', 1, 1});
         }},
        {"negative text length",
         [](MetafileBuilder& b) {
             // ExtTextOut at y 1, x 1, with count 0xFE03, which is negative read as signed.
             b.record(0x0A32, {1, 1, 0xFE03, 0, 'A', 0});
         }},
        {"font record cut short",
         [](MetafileBuilder& b) {
             // Two words, far short of a font's 18 fixed bytes. Selecting slot 2, where the font
             // would have gone, must not stop playback either.
             b.record(0x02FB, {10, 0}).select(2);
         }},
        {"rectangle without corners", [](MetafileBuilder& b) { b.record(0x041B, {}); }},
        {"DIB header cut short",
         [](MetafileBuilder& b) {
             // The DIB is a single word, 40, the start of an info header that is never there.
             b.record(0x0F43, {0x20, 0xCC, 0, 2, 2, 0, 0, 9, 9, 0, 0, 40});
         }},
        {"delete beyond the object table", [](MetafileBuilder& b) { b.record(0x01F0, {7}); }},
    };
    for (const auto& [what, damage] : cases) {
        // Table of 3: pen at 0, brush at 1, and room for the font case.
        MetafileBuilder builder(3);
        builder.windowExt(20, 20).nullPen().select(0).solidBrush(kRed).select(1);
        damage(builder);
        // Covers the whole 20 x 20 picture last, so red at (10,10) proves the records after the
        // damage were played.
        builder.rectangle(0, 0, 20, 20);
        QImage image;
        ASSERT_NO_THROW(image = platform::renderMetafile(builder.bytes())) << what;
        EXPECT_TRUE(isColour(image.pixel(10, 10), Qt::red)) << what;
    }
}

TEST(Metafile, EveryTruncationOfAFileFailsCleanly)
{
    testApp();
    std::string params;
    for (uint16_t w : {uint16_t(0x0020), uint16_t(0x00CC), uint16_t(0), uint16_t(2), uint16_t(2), uint16_t(0),
                       uint16_t(0), uint16_t(60), uint16_t(80), uint16_t(20), uint16_t(40)})
        MetafileBuilder::putU16(params, w);
    // Placeable frame, a 3-wide pen, two triangles as one poly-polygon, ExtTextOut with option 4,
    // a clip box, "abc" and three advances of 5, then the stretched 2 x 2 DIB.
    const std::string file =
        MetafileBuilder()
            .placeable(0, 0, 200, 100, 192)
            .pen(kRed, 3)
            .select(0)
            .record(0x0538, {2, 3, 3, 0, 0, 50, 0, 0, 50, 10, 10, 90, 10, 90, 90})
            .record(0x0A32, {10, 10, 3, 0x0004, 0, 0, 50, 50, 'a' | 'b' << 8, 'c', 5, 5, 5})
            .rawRecord(0x0F43, params + twoByTwoDib())
            .bytes();
    ASSERT_NO_THROW(platform::renderMetafile(file));
    // Every prefix, from empty to one byte short, must be refused with kInvalid. This includes
    // cuts inside the placeable header, the header and each record.
    for (std::size_t length = 0; length < file.size(); ++length)
        expectInvalid(file.substr(0, length), "cut to " + std::to_string(length) + " bytes");
}

// The work allowed by default without the time limit, so that what is played does not depend
// on the machine.
platform::wmf::PlayLimits untimed()
{
    // Keeps the default work bound with a one-hour time limit, so only work stops playback here.
    return {platform::wmf::defaultPlayLimits().work, std::chrono::hours(1)};
}

// Text far larger than the picture is drawn only where it meets the picture: a file of huge
// text records costs a few glyphs a record, not two thousand, and plays to its end within the
// work allowed; and what does lie on the picture still shows, for text drawn as one run and
// for text with its own advances.
TEST(MetafileWork, TextIsClippedToThePictureBeforeItIsDrawn)
{
    testApp();
    const std::string bombBytes = crafted::metafileTextBomb(24 * 1024);
    // Because play reads views into bombBytes, it is declared first and outlives bomb.
    const platform::wmf::Metafile bomb = platform::wmf::parseMetafile(bombBytes); // views the bytes
    ASSERT_GT(bomb.records.size(), 10u);
    QImage small(66, 66, QImage::Format_ARGB32_Premultiplied);
    small.fill(Qt::transparent);
    const auto result = platform::wmf::play(bomb, small, QRectF(0, 0, 1000, 1000), untimed());
    EXPECT_EQ(result.recordsPlayed, bomb.records.size());
    // All records played while using under a quarter of the work allowed.
    EXPECT_LT(result.work, untimed().work / 4);

    std::string font(18, '\0'); // height -40
    font[0] = static_cast<char>(0xD8);
    font[1] = static_cast<char>(0xFF);
    font += "DejaVu Sans";
    // 0xFC18 is -1000 as a signed word.
    std::vector<uint16_t> runOfH = {0, 0xFC18, 60, 0}; // y 0, x -1000, 60 characters, no options
    // Copied before any characters are added, so it holds only the four leading words.
    std::vector<uint16_t> withAdvances = runOfH;
    for (int i = 0; i < 30; ++i)
        runOfH.push_back('H' | 'H' << 8);
    // Appends the 30 character words, taken from runOfH after they were pushed.
    withAdvances.insert(withAdvances.end(), runOfH.begin() + 4, runOfH.end());
    // One advance word per character, 60 in all.
    withAdvances.insert(withAdvances.end(), 60, 20); // 20 units from one character to the next
    for (const auto& [what, words] :
         {std::pair{"one run", runOfH}, std::pair{"own advances", withAdvances}}) {
        MetafileBuilder builder(2);
        // Table of 2: the font takes slot 0, and the background mode is set to transparent. A
        // window of 200 x 100 gives full scale.
        builder.windowExt(200, 100).rawRecord(0x02FB, font).select(0).record(0x0102, {1});
        builder.record(0x0A32, words);
        const QImage image = platform::renderMetafile(builder.bytes());
        // 60 characters about 20 units apart from x -1000 reach to about x 200: the tail shows.
        const auto [in, out] =
            countInAndOut(image, QRect(0, 0, 200, 60), [](QRgb p) { return qAlpha(p) > 128; });
        // The last character starts at -1000 + 59 * 20 = 180, so its glyphs land inside the
        // picture.
        EXPECT_GT(in, 50) << what;
        EXPECT_EQ(out, 0) << what;
    }
}

// Real drawings of other makers are far from the bound: each plays whole, drawn into a
// full-screen picture, with room to spare.
TEST(MetafileWork, RealDrawingsPlayWholeWithinTheWorkAllowed)
{
    testApp();
    const QStringList names = QDir(corpusPath("wmf")).entryList({"*.wmf"}, QDir::Files, QDir::Name);
    ASSERT_FALSE(names.isEmpty());
    for (const QString& name : names) {
        const std::string bytes = readFile(corpusPath("wmf/" + name));
        platform::wmf::Metafile metafile;
        try {
            metafile = platform::wmf::parseMetafile(bytes);
        } catch (const platform::Failure&) {
            continue; // refused before anything is played
        }
        // Uses the placeable box when there is one, otherwise the window defaultWindow derives.
        QRectF window = platform::wmf::defaultWindow(metafile);
        if (const auto& box = metafile.placeable)
            window = QRectF(box->left, box->top, box->right - box->left, box->bottom - box->top);
        // Skipped, since an empty window has nothing to map onto the picture.
        if (window.isEmpty())
            continue;
        QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        try {
            const auto result = platform::wmf::play(metafile, image, window, untimed());
            EXPECT_EQ(result.recordsPlayed, metafile.records.size()) << name.toStdString();
            // The margin required here is an eighth of the budget, tighter than the quarter asked
            // of the text file.
            EXPECT_LT(result.work, untimed().work / 8) << name.toStdString();
        } catch (const platform::Failure&) {
            // refused while playing (an object the file never made): not a matter of work
        }
    }
}

// Past the work allowed the records left are not played: the picture keeps what was drawn, and
// how much is drawn depends on the work asked for, not on the machine.
TEST(MetafileWork, PastTheBoundThePictureKeepsWhatWasDrawn)
{
    testApp();
    MetafileBuilder builder(2);
    builder.windowExt(200, 100).nullPen().select(0);
    // The COLORREF's low byte is red, so fill k has red k. Deleting slot 1 frees it for the next
    // brush, which keeps a table of 2 enough.
    for (uint32_t red = 1; red <= 100; ++red)
        builder.solidBrush(red).select(1).rectangle(0, 0, 200, 100).record(0x01F0, {1}); // and delete it
    const std::string bytes = builder.bytes();
    const platform::wmf::Metafile metafile = platform::wmf::parseMetafile(bytes); // views the bytes
    // Plays into a fresh transparent picture with the given work budget and returns the red at the
    // centre, showing which fill was last.
    const auto redAfter = [&](std::uint64_t budget) {
        QImage image(200, 100, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        platform::wmf::play(metafile, image, QRectF(0, 0, 200, 100), {budget, untimed().time});
        return qRed(image.pixel(100, 50));
    };
    EXPECT_EQ(redAfter(untimed().work), 100); // all of it
    // Ten fills of 200 x 100 pixels; the test accepts either the ninth or the tenth as the last
    // drawn.
    const int tenFills = redAfter(10 * 200 * 100);
    EXPECT_GE(tenFills, 9);
    EXPECT_LE(tenFills, 10);
    EXPECT_EQ(redAfter(0), 0); // nothing played, nothing drawn
}

// The expectation column of the corpus manifest, by file name.
std::map<QString, QString> corpusExpectations()
{
    // With no manifest the map stays empty. Every file then expects an empty string, which neither
    // check in the corpus test rejects.
    std::map<QString, QString> expect;
    QFile manifest(corpusPath("MANIFEST.tsv"));
    if (!manifest.open(QIODevice::ReadOnly))
        return expect;
    QTextStream in(&manifest);
    while (!in.atEnd()) {
        const QStringList fields = in.readLine().split('\t');
        // Keeps only rows with at least three fields under wmf/. Dropping the 4-character prefix
        // makes the key match the names from entryList.
        if (fields.size() > 2 && fields[0].startsWith("wmf/"))
            expect[fields[0].mid(4)] = fields[2];
    }
    return expect;
}

TEST(Metafile, CorpusFilesRenderOrFailAsTheirExpectationSays)
{
    testApp();
    const auto expectations = corpusExpectations();
    const QStringList names = QDir(corpusPath("wmf")).entryList({"*.wmf"}, QDir::Files, QDir::Name);
    ASSERT_FALSE(names.isEmpty());
    for (const QString& name : names) {
        const std::string bytes = readFile(corpusPath("wmf/" + name));
        // Files missing from the manifest get an empty expectation, so either outcome passes for
        // them.
        const QString expect = expectations.count(name) ? expectations.at(name) : QString();
        try {
            const QImage image = platform::renderMetafile(bytes);
            qint64 drawn = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    drawn += qAlpha(image.pixel(x, y)) != 0;
            // The drawn share is only printed; the test checks that drawn is above 0.
            const double share = 100.0 * drawn / (qint64{image.width()} * image.height());
            std::printf("rendered %-45s %5d x %-5d %5.1f%% drawn\n", qPrintable(name), image.width(),
                        image.height(), share);
            // A file the manifest marks "damaged" must not render, and one marked "valid" must not
            // be refused.
            EXPECT_NE(expect.toStdString(), "damaged") << name.toStdString() << " rendered";
            EXPECT_GT(drawn, 0) << name.toStdString() << " rendered nothing";
        } catch (const platform::Failure& failure) {
            std::printf("refused  %-45s\n", qPrintable(name));
            EXPECT_EQ(failure.message(), kInvalid) << name.toStdString();
            EXPECT_NE(expect.toStdString(), "valid") << name.toStdString() << " refused";
        }
    }
}

} // namespace
