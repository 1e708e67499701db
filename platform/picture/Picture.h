#pragma once
// A picture as the picture controls hold it: its kind is chosen by the file's extension, never
// by its content, and only a bitmap can be drawn on.

#include "platform/core/AnsiText.h"

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QSize>

namespace platform {

class Picture
{
public:
    enum class Kind { None, Bitmap, Icon, Metafile };

    Picture() = default;
    static Picture fromBitmap(QImage image);

    // Reads the file named `ansiName` as the kind its extension says: BMP a bitmap, ICO an
    // icon, WMF a metafile. Raises "Unbekannte Bilddateierweiterung (.%s)", "Kann Datei %s
    // nicht öffnen", "Bitmap ist ungültig", "Bild ist zu groß" (a bitmap with more pixels than
    // are taken, told from its header before the rest is read), "Ungültiges Symbol" or
    // "Metadatei ist ungültig". A metafile larger than a picture is drawn into is drawn smaller.
    static Picture loadFromFile(const AnsiText& ansiName);
    // Reads the file named `ansiName` as a Windows bitmap, whatever its extension says. Raises
    // "Kann Datei %s nicht öffnen", "Bitmap ist ungültig" or "Bild ist zu groß".
    static Picture loadBitmapFile(const AnsiText& ansiName);
    // Reads `bytes` as a picture of `kind`; raises the kind's invalid-picture failure.
    static Picture decode(const std::string& bytes, Kind kind);

    // The upper-case extension the kind is chosen by: up to three characters after the last
    // dot, else empty.
    static AnsiText extensionOf(const AnsiText& ansiName);

    Kind kind() const { return kind_; }
    bool isEmpty() const { return kind_ == Kind::None; }
    QSize size() const { return image_.size(); }
    const QImage& image() const { return image_; }

    // The bitmap to draw on. Raises "Kann ein Bild nur ändern wenn es ein Bitmap enthält" for
    // any other kind.
    QImage& bitmap();

    // This picture turned into a bitmap of the same size and look; what the picture leaves
    // transparent takes `background`, the colour it was shown on.
    Picture asBitmap(QColor background = Qt::white) const;

    // Inverts the pixels of a line from `from` to `to`, leaving out the end point, as a
    // one-pixel black pen in the NOT-XOR mode draws it. Pixels outside the bitmap are not
    // touched.
    void invertLine(QPoint from, QPoint to);

private:
    Kind kind_ = Kind::None;
    QImage image_;
};

// The same inversion on a 32-bit bitmap: every pixel of the line from `from` to `to`, end point
// left out, has its colour inverted; pixels outside the bitmap are not touched. The cost
// follows the part of the line that lies on the bitmap.
void invertLineOn(QImage& bitmap, QPoint from, QPoint to);

} // namespace platform
