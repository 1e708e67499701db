/*
 * Picks a code page name for the font's character set and decodes the bytes with Qt, falling back
 * to toUnicode for any set not listed.
 */
#include "platform/metafile/WmfText.h"

#include "platform/core/AnsiText.h"

#include <QStringDecoder>

namespace platform::wmf {

QString decodeText(std::string_view bytes, uint8_t charset)
{
    const char* encoding = nullptr;
    switch (charset) {
    case 128:
        encoding = "Shift_JIS";
        break;
    case 129:
        encoding = "EUC-KR";
        break;
    case 134:
        encoding = "GBK";
        break;
    case 136:
        encoding = "Big5";
        break;
    case 161:
        encoding = "windows-1253";
        break;
    case 162:
        encoding = "windows-1254";
        break;
    case 177:
        encoding = "windows-1255";
        break;
    case 178:
        encoding = "windows-1256";
        break;
    case 186:
        encoding = "windows-1257";
        break;
    case 204:
        encoding = "windows-1251";
        break;
    case 222:
        encoding = "windows-874";
        break;
    case 238:
        encoding = "windows-1250";
        break;
    default:
        break;
    }
    // isValid is false when this Qt build has no decoder for the name, and such text takes the
    // same fallback as an unlisted set.
    if (encoding) {
        QStringDecoder decoder(encoding);
        if (decoder.isValid())
            return decoder.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    }
    return toUnicode(bytes);
}

} // namespace platform::wmf
