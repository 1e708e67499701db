// Draws the diary's artwork: the control-panel picture of the diary window (378 x 464 pixels,
// 256 colours, the top-left 375 x 456 shown), the about box's program picture (100 x 144) and
// the 32 x 32 icon. Run it with the output folder (resources/diary) as its argument.
//
// The click zones, the two bars and their colours are fixed by the program; everything else
// here is decoration. Nothing is antialiased, so every pixel is one of the palette's colours.

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cstdio>

namespace {

const QColor kBlack(0, 0, 0);
const QColor kPaleYellow(255, 255, 132);
const QColor kPaleViolet(189, 189, 255);
const QColor kViolet(132, 132, 255);
const QColor kGold(231, 189, 0);
const QColor kOrange(255, 156, 0);
const QColor kWhite(255, 255, 255);
const QColor kDarkViolet(66, 66, 156);
const QColor kGrey(128, 128, 128);
const QColor kSilver(192, 192, 192);
const QColor kMaroon(128, 0, 0);
const QColor kNavy(0, 0, 128);

QVector<QRgb> palette256()
{
    QVector<QRgb> table;
    for (const QColor& c : {kBlack, kPaleYellow, kPaleViolet, kViolet, kGold, kOrange, kWhite, kDarkViolet,
                            kGrey, kSilver, kMaroon, kNavy})
        table.push_back(c.rgb());
    // The rest of the 256 entries: a colour cube, as a 256-colour picture carries.
    for (int r = 0; r < 6 && table.size() < 256; ++r)
        for (int g = 0; g < 6 && table.size() < 256; ++g)
            for (int b = 0; b < 6 && table.size() < 256; ++b)
                table.push_back(qRgb(r * 51, g * 51, b * 51));
    while (table.size() < 256)
        table.push_back(qRgb(0, 0, 0));
    return table;
}

QFont font(int pixels, bool bold = true)
{
    QFont f(QStringLiteral("Nimbus Sans"));
    f.setStyleHint(QFont::SansSerif, QFont::NoAntialias);
    f.setStyleStrategy(QFont::NoAntialias);
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

// Inclusive rectangle, as the zones are given.
QRect box(int left, int top, int right, int bottom)
{
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

void label(QPainter& p, const QRect& zone, const QString& text)
{
    p.setPen(kBlack);
    p.setFont(font(10));
    p.drawText(zone.adjusted(3, 0, -4, -3), Qt::AlignRight | Qt::AlignBottom, text);
}

QImage diaryPicture()
{
    QImage image(378, 464, QImage::Format_RGB32);
    image.fill(kBlack);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::NoPen);

    // Decorative box above the FILE button, with a small code.
    p.fillRect(box(16, 16, 71, 51), kPaleYellow);
    p.setPen(kBlack);
    p.setFont(font(9));
    p.drawText(box(16, 16, 71, 51).adjusted(0, 0, -4, -3), Qt::AlignRight | Qt::AlignBottom,
               QStringLiteral("47-0815"));

    // FILE button with its elbow reaching right to X 96; the inner corner is curved.
    p.fillRect(box(16, 57, 72, 99), kPaleViolet);
    p.fillRect(box(73, 57, 96, 78), kPaleViolet);
    p.fillRect(box(73, 79, 84, 90), kPaleViolet);
    p.setPen(Qt::NoPen);
    p.setBrush(kBlack);
    p.drawEllipse(QPoint(85, 91), 12, 12);
    p.fillRect(box(85, 79, 96, 99), kBlack);
    p.fillRect(box(73, 91, 96, 99), kBlack);
    p.fillRect(box(73, 79, 96, 99).intersected(box(86, 79, 96, 99)), kBlack);
    // Round the outer top-left corner.
    p.fillRect(box(16, 57, 21, 62), kBlack);
    p.setBrush(kPaleViolet);
    p.drawEllipse(QPoint(22, 63), 6, 6);
    p.fillRect(box(22, 57, 30, 70), kPaleViolet);
    p.fillRect(box(16, 63, 30, 70), kPaleViolet);
    label(p, box(16, 57, 72, 99), QStringLiteral("FILE"));

    const struct
    {
        QRect zone;
        QColor colour;
        const char* text;
    } buttons[] = {
        {box(16, 103, 72, 225), kViolet, "ADD LOG"}, {box(16, 229, 72, 288), kGold, "DELETE"},
        {box(16, 293, 72, 321), kOrange, "DATE"},    {box(16, 325, 72, 364), kGold, "VIEW"},
        {box(16, 365, 72, 448), kOrange, "HELP"},
    };
    for (const auto& b : buttons) {
        p.fillRect(b.zone, b.colour);
        label(p, b.zone, QString::fromLatin1(b.text));
    }
    // A dark seam between VIEW and HELP inside the buttons' own pixels.
    p.setPen(kBlack);
    p.drawLine(16, 365, 20, 365);

    // Title banner.
    p.setPen(kPaleViolet);
    p.setFont(font(38));
    p.drawText(box(104, 6, 370, 50), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("TELLAVO"));
    p.setFont(font(9));
    p.drawText(box(104, 60, 370, 72), Qt::AlignRight | Qt::AlignVCenter,
               QStringLiteral("PERSONAL LOG SYSTEM"));

    // The two bars: the status line and the clock lie on them.
    p.fillRect(box(101, 130, 345, 140), kGold);
    p.fillRect(box(102, 429, 346, 439), kGold);
    p.fillRect(box(350, 130, 368, 140), kViolet);
    p.fillRect(box(351, 429, 368, 439), kOrange);

    // Thin rules from the button column to the bars.
    p.setPen(kViolet);
    p.drawLine(73, 135, 100, 135);
    p.drawLine(230, 57, 368, 57);
    p.setPen(kPaleYellow);
    p.drawLine(73, 434, 101, 434);
    p.drawLine(73, 300, 84, 300);
    p.drawLine(84, 145, 84, 425);

    // The centre: an emblem and the hint, both under the memo while it is shown.
    p.setPen(kDarkViolet);
    p.setBrush(Qt::NoBrush);
    for (int r = 30; r <= 70; r += 20)
        p.drawEllipse(QPoint(224, 270), r, r);
    p.setPen(kViolet);
    QPainterPath star;
    for (int i = 0; i < 10; ++i) {
        const double angle = -M_PI / 2 + i * M_PI / 5;
        const double radius = i % 2 == 0 ? 26 : 10;
        const QPointF point(224 + radius * std::cos(angle), 270 + radius * std::sin(angle));
        if (i == 0)
            star.moveTo(point);
        else
            star.lineTo(point);
    }
    star.closeSubpath();
    p.setBrush(kViolet);
    p.drawPath(star);
    p.setPen(kGold);
    p.setFont(font(10));
    p.drawText(box(90, 380, 358, 396), Qt::AlignCenter, QStringLiteral("CLICK FILE TO OPEN THE LOG"));

    // The strip right and below the shown part.
    p.fillRect(box(375, 0, 377, 463), kDarkViolet);
    p.fillRect(box(0, 456, 377, 463), kDarkViolet);
    p.end();
    return image;
}

QImage programPicture()
{
    QImage image(100, 144, QImage::Format_RGB32);
    image.fill(kBlack);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(box(6, 6, 93, 137), kViolet);
    p.fillRect(box(12, 12, 87, 131), kPaleViolet);
    // A closed book with a clasp.
    p.fillRect(box(22, 30, 77, 104), kDarkViolet);
    p.fillRect(box(26, 34, 73, 100), kViolet);
    p.fillRect(box(70, 58, 82, 72), kGold);
    p.fillRect(box(74, 62, 78, 68), kBlack);
    p.setPen(kPaleYellow);
    p.setFont(font(16));
    p.drawText(box(26, 40, 69, 64), Qt::AlignCenter, QStringLiteral("ORV"));
    p.setPen(kBlack);
    p.setFont(font(10));
    p.drawText(box(12, 108, 87, 126), Qt::AlignCenter, QStringLiteral("TELLAVO"));
    p.end();
    return image;
}

QImage icon()
{
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(box(5, 3, 24, 28), kDarkViolet);
    p.fillRect(box(7, 4, 23, 27), kViolet);
    p.fillRect(box(9, 6, 21, 9), kPaleViolet);
    p.fillRect(box(21, 13, 27, 19), kGold);
    p.fillRect(box(23, 15, 25, 17), kBlack);
    p.setPen(kPaleYellow);
    p.drawLine(9, 12, 18, 12);
    p.drawLine(9, 15, 18, 15);
    p.drawLine(9, 18, 16, 18);
    p.end();
    return image;
}

bool save256(const QImage& image, const QString& path)
{
    return image.convertToFormat(QImage::Format_Indexed8, palette256(), Qt::ThresholdDither | Qt::AvoidDither)
        .save(path, "BMP");
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_diary_art <output folder>\n");
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    const bool ok = save256(diaryPicture(), dir + QStringLiteral("/diary.bmp")) &&
                    save256(programPicture(), dir + QStringLiteral("/program.bmp")) &&
                    icon().save(dir + QStringLiteral("/icon32.png"), "PNG");
    if (!ok)
        std::fprintf(stderr, "make_diary_art: could not write the pictures\n");
    return ok ? 0 : 1;
}
