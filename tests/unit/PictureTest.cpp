// The picture: its kind comes from the extension alone, and each way of failing has its text.

#include "platform/picture/Picture.h"
#include "platform/core/Failure.h"
#include "tests/support/TestApp.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <fstream>
#include <unistd.h>

using platform::AnsiText;
using platform::Picture;
using namespace testing_support;

namespace {

// Encodes the image with Qt's writer for the given format into an in-memory buffer and returns the
// bytes, so a fixture can hold one format's content under another format's extension.
std::string encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.write(image);
    return bytes.toStdString();
}

// Each pixel gets red x*40, green y*40 and blue 200, so a pixel's colour tells its position; pixel
// (4, 2) of a 5 x 3 sample is qRgb(160, 80, 200).
QImage sample(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(x * 40, y * 40, 200));
    return image;
}

// Gives each test a fresh temporary folder whose files pair extensions and content on purpose:
// matching pairs, bitmap bytes named .ICO, icon bytes named .BMP, text, an empty file and a folder
// named like a bitmap.
class PictureFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        testApp();
        dir = makeTempDir();
        // Stored in mixed case while the test asks for "wall.BMP", so the load must find the file
        // without regard to letter case.
        writeFile(dir + "/Wall.Bmp", encoded(sample(5, 3), "bmp"));
        writeFile(dir + "/BMPASICO.ICO", encoded(sample(5, 3), "bmp"));
        writeFile(dir + "/ICON.ICO", encoded(sample(16, 16), "ico"));
        writeFile(dir + "/ICONASBMP.BMP", encoded(sample(16, 16), "ico"));
        writeFile(dir + "/TEXT.BMP", "not a picture\r\n");
        writeFile(dir + "/EMPTY.BMP", "");
        writeFile(dir + "/TEXT.WMF", "not a metafile");
        // A folder passes the extension check but cannot be opened as a file, which must give the
        // open failure rather than the invalid-bitmap text.
        QDir().mkpath(dir + "/FOLDER.BMP");
    }
    // Joins folder and file name and converts the result with platform::fromUnicode into the
    // AnsiText that loadFromFile takes; the expected failure texts use the same value, since the
    // open failure repeats the path as given.
    AnsiText name(const QString& file) const { return platform::fromUnicode(dir + "/" + file); }
    QString dir;
};

TEST_F(PictureFiles, KindComesFromTheExtension)
{
    const Picture bitmap = Picture::loadFromFile(name("wall.BMP")); // letter case of the name ignored
    EXPECT_EQ(bitmap.kind(), Picture::Kind::Bitmap);
    EXPECT_EQ(bitmap.size(), QSize(5, 3));
    // The bottom-right pixel, x = 4 and y = 2, must read 4*40 = 160 red, 2*40 = 80 green and 200
    // blue, so the pixels arrive unchanged and not flipped.
    EXPECT_EQ(bitmap.image().pixel(4, 2), qRgb(160, 80, 200));

    const Picture icon = Picture::loadFromFile(name("ICON.ICO"));
    EXPECT_EQ(icon.kind(), Picture::Kind::Icon);
    EXPECT_EQ(icon.size(), QSize(16, 16));
}

TEST_F(PictureFiles, EachFailureHasItsText)
{
    // The cases show the order of the checks: the extension first, shown upper-cased and as "(.)"
    // when there is none, then opening the file, then the content as the kind the extension chose;
    // a Windows-style path that does not exist here fails at opening.
    const struct
    {
        AnsiText file;
        std::string want;
    } cases[] = {
        {"", "Unbekannte Bilddateierweiterung (.)"}, // an empty wallpaper line
        {"WALL", "Unbekannte Bilddateierweiterung (.)"},
        {"WALL.", "Unbekannte Bilddateierweiterung (.)"},
        {"wall.gif", "Unbekannte Bilddateierweiterung (.GIF)"},
        {"wall.png", "Unbekannte Bilddateierweiterung (.PNG)"},
        {"wall.bm", "Unbekannte Bilddateierweiterung (.BM)"},
        {"C:\\NO\\WALL.BMP", "Kann Datei C:\\NO\\WALL.BMP nicht öffnen"},
        {name("MISSING.BMP"), "Kann Datei " + name("MISSING.BMP") + " nicht öffnen"},
        {name("FOLDER.BMP"), "Kann Datei " + name("FOLDER.BMP") + " nicht öffnen"},
        {name("TEXT.BMP"), "Bitmap ist ungültig"},
        {name("EMPTY.BMP"), "Bitmap ist ungültig"},
        {name("ICONASBMP.BMP"), "Bitmap ist ungültig"}, // never chosen by content
        {name("BMPASICO.ICO"), "Ungültiges Symbol"},
        {name("TEXT.WMF"), "Metadatei ist ungültig"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(failureOf([&] { Picture::loadFromFile(c.file); }), c.want) << c.file;
}

// Writes the low `size` bytes of value at offset `at`, least significant first; 0x00012345 with
// size 2 puts 0x45 then 0x23. The bytes must already exist in the string.
void putLittle(std::string& bytes, std::size_t at, std::uint32_t value, int size = 4)
{
    for (int i = 0; i < size; ++i)
        bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// A bitmap file of `width` x `height` pixels of `bits` each, with the 40-byte header; the pixel
// rows are a hole in the file (zeros that take no disk space) unless `cutAfterHeader`.
void writeSparseBitmap(const QString& path, std::int32_t width, std::int32_t height, int bits,
                       bool cutAfterHeader = false)
{
    // The 14-byte file header followed by the 40-byte information header; fields not set below,
    // such as compression, stay zero.
    std::string header(54, '\0');
    // A 1-bit bitmap needs a two-entry palette of four bytes per entry; the other depths used here
    // get none.
    const std::uint32_t paletteBytes = bits == 1 ? 8 : 0;
    // Rows are padded to whole 32-bit words: 40000 pixels of 24 bits are 960000 bits, (960000 +
    // 31) / 32 = 30000 words, 120000 bytes.
    const std::uint64_t rowBytes = (std::uint64_t(std::abs(width)) * bits + 31) / 32 * 4;
    // The absolute height gives a top-down bitmap the same size as a bottom-up one; 64-bit
    // arithmetic keeps 3000000 x 2000000 at 24 bits exact, 9000000 * 2000000 bytes plus the
    // header.
    const std::uint64_t fileSize = 54 + paletteBytes + rowBytes * std::uint64_t(std::abs(height));
    header[0] = 'B';
    header[1] = 'M';
    // Only the low 32 bits of the size fit the header field.
    putLittle(header, 2, static_cast<std::uint32_t>(fileSize));
    putLittle(header, 10, 54 + paletteBytes);
    putLittle(header, 14, 40);
    putLittle(header, 18, static_cast<std::uint32_t>(width));
    putLittle(header, 22, static_cast<std::uint32_t>(height));
    putLittle(header, 26, 1, 2);
    putLittle(header, 28, static_cast<std::uint32_t>(bits), 2);
    // The length constructor copies paletteBytes characters, embedded zero bytes included; with no
    // palette it appends nothing.
    header += std::string("\0\0\0\0\xFF\xFF\xFF\0", paletteBytes); // black and white
    writeFile(path, header);
    if (!cutAfterHeader) {
        // Extending the file to its full size leaves the pixel rows as a hole that reads as zeros;
        // on failure the ASSERT ends only this helper.
        ASSERT_EQ(::truncate(QFile::encodeName(path).constData(), static_cast<off_t>(fileSize)), 0);
    }
}

// Bytes this process has read from files so far.
long long bytesReadSoFar()
{
    // Linux lists the process's I/O counters as "key: value" pairs, rchar being the bytes passed
    // through read calls; without the file or the key the result is -1.
    std::ifstream io("/proc/self/io");
    std::string key;
    long long value = 0;
    while (io >> key >> value)
        if (key == "rchar:")
            return value;
    return -1;
}

// A bitmap too large to take is told so from its header, before its pixels are read, whether
// they follow or not.
TEST(LargePictures, TooLargeBitmapsAreToldFromTheirHeader)
{
    testApp();
    const QString dir = makeTempDir();
    // The cases bracket the size limit: the 7680 x 4320 one-bit screen must load, and 16384 x 8192
    // at one bit is refused; cut-small is small enough to be read, so its missing pixels show as
    // an invalid bitmap instead.
    const struct
    {
        const char* file;
        std::int32_t width, height;
        int bits;
        bool cut;
        std::string want;
    } cases[] = {
        {"8192x8192.bmp", 8192, 8192, 24, false, "Bild ist zu groß"},
        {"topdown.bmp", 8192, -8192, 24, false, "Bild ist zu groß"},
        {"wide.bmp", 40000, 1, 24, false, "Bild ist zu groß"},
        {"mono.bmp", 16384, 8192, 1, false, "Bild ist zu groß"},
        {"cut.bmp", 8192, 8192, 24, true, "Bild ist zu groß"},
        {"header-only.bmp", 3000000, 2000000, 24, true, "Bild ist zu groß"},
        {"wide-header-only.bmp", 40000, 10, 24, true, "Bild ist zu groß"},
        {"cut-small.bmp", 64, 64, 24, true, "Bitmap ist ungültig"},
        {"8k-screen.bmp", 7680, 4320, 1, false, "no failure"},
    };
    for (const auto& c : cases) {
        const QString path = dir + "/" + c.file;
        writeSparseBitmap(path, c.width, c.height, c.bits, c.cut);
        // Reads the counter around the load; a refusal must cost under 1 MiB of reads, while the
        // 8192 x 8192 pixel rows alone are 8192 * 24576 bytes, about 201 MB.
        const long long before = bytesReadSoFar();
        EXPECT_EQ(failureOf([&] { Picture::loadFromFile(platform::fromUnicode(path)); }), c.want) << c.file;
        if (c.want == "Bild ist zu groß") {
            EXPECT_LT(bytesReadSoFar() - before, 1 << 20) << c.file << ": read before refusing";
        }
    }
}

// Real files of other makers: every good bitmap loads; damaged and odd ones load or are
// refused with the bitmap text (or, when their header claims a size beyond the limit, as too
// large), and nothing crashes.
TEST(PictureCorpus, Bitmaps)
{
    testApp();
    // The three folders are checked alike except that only files in "good" must load; the ASSERT
    // keeps an absent or empty folder from passing with no file tried.
    for (const char* folder : {"good", "questionable", "bad"}) {
        const QDir dir(corpusPath(QStringLiteral("bmp/") + QLatin1String(folder)));
        const QStringList files = dir.entryList({"*.bmp"}, QDir::Files);
        ASSERT_FALSE(files.isEmpty()) << folder;
        for (const QString& file : files) {
            const AnsiText path = platform::fromUnicode(dir.filePath(file));
            std::string outcome;
            try {
                const Picture picture = Picture::loadFromFile(path);
                EXPECT_EQ(picture.kind(), Picture::Kind::Bitmap);
                EXPECT_FALSE(picture.size().isEmpty()) << path;
                outcome = "loaded";
            } catch (const platform::Failure& f) {
                outcome = f.message();
                EXPECT_TRUE(outcome == "Bitmap ist ungültig" || outcome == "Bild ist zu groß") << path;
            }
            if (std::string(folder) == "good") {
                EXPECT_EQ(outcome, "loaded") << path;
            }
        }
    }
}

// The 56-byte header only adds colour masks: the same picture with the 40-byte header reads
// to the same pixels.
TEST(PictureCorpus, ShortMaskHeaderReadsLikeTheLongOne)
{
    testApp();
    // Loads a file from the good folder and keeps only its image, so the two headers can be
    // compared pixel by pixel.
    const auto load = [](const char* file) {
        return Picture::loadFromFile(platform::fromUnicode(corpusPath(QStringLiteral("bmp/good/") + file)))
            .image();
    };
    const QImage v3 = load("imagers__V3_X8_R8_G8_B8_Top_Down.bmp");
    // Guards against a null image, with which the comparison below would say nothing about pixels.
    ASSERT_FALSE(v3.isNull());
    EXPECT_EQ(v3, load("imagers__Info_R8_G8_B8_Top_Down.bmp"));
}

TEST(PictureCorpus, Icons)
{
    testApp();
    // Each manifest line holds at least a path, a kind and a validity field separated by tabs;
    // only lines of kind "ico" are tried.
    QFile manifest(corpusPath("MANIFEST.tsv"));
    ASSERT_TRUE(manifest.open(QIODevice::ReadOnly));
    int valid = 0;
    while (!manifest.atEnd()) {
        const QStringList fields = QString::fromUtf8(manifest.readLine()).split('\t');
        if (fields.size() < 3 || fields[1] != "ico")
            continue;
        const AnsiText path = platform::fromUnicode(corpusPath(fields[0]));
        std::string outcome;
        try {
            Picture::loadFromFile(path);
            outcome = "loaded";
        } catch (const platform::Failure& f) {
            outcome = f.message();
            EXPECT_EQ(outcome, "Ungültiges Symbol") << path;
        }
        if (fields[2] == "valid") {
            ++valid;
            EXPECT_EQ(outcome, "loaded") << path;
        }
    }
    // At least one icon marked valid must have been tried, or the loop could pass having checked
    // nothing.
    EXPECT_GT(valid, 0);
}

} // namespace
