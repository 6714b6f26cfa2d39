/*
 * Converts between file bytes and QString. DecodeText reads valid UTF-8 as UTF-8 and any other
 * bytes one by one through the code-page table. EncodeText tries the code page first and falls
 * back to UTF-8. EditedText keeps the original bytes until the shown text differs from their
 * decoding. IsUtf8 is shared by both directions, so code-page bytes that would decode as UTF-8 are
 * never written.
 */
#include "filetext.h"

#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>

namespace platform {
namespace {

// Windows-1252 at 0x80..0x9F; Latin-1 elsewhere.
constexpr char16_t k1252[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// The Windows-1252 byte of a character, or -1 when the code page lacks it.
int ByteOf1252(char16_t c)
{
    // Only 0x80..0x9F needs the table; a character found at index i becomes byte 0x80 + i, the
    // byte DecodeText reads it from.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return c;
    for (int i = 0; i < 32; ++i)
        if (k1252[i] == c)
            return 0x80 + i;
    return -1;
}

QByteArrayView View(std::string_view bytes)
{
    return QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

}  // namespace

bool IsUtf8(std::string_view bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoded text is discarded; only the error flag matters.
    const QString text = decoder.decode(View(bytes));
    (void)text;
    return !decoder.hasError();
}

QString DecodeText(std::string_view bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(View(bytes));
    if (!utf8.hasError())
        return text;
    QString out;
    // Each byte becomes exactly one character, so the reserved size is exact.
    out.reserve(static_cast<qsizetype>(bytes.size()));
    for (const char b : bytes) {
        const auto c = static_cast<unsigned char>(b);
        out += (c >= 0x80 && c < 0xA0) ? QChar(k1252[c - 0x80]) : QChar(c);
    }
    return out;
}

std::string EncodeText(const QString& text)
{
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(text.size()));
    bool fits = true;
    bool high = false;
    for (const QChar c : text) {
        const int b = ByteOf1252(c.unicode());
        // A single character outside the code page sends the whole text to UTF-8.
        if (b < 0) {
            fits = false;
            break;
        }
        high = high || b >= 0x80;
        bytes += static_cast<char>(b);
    }
    // Code page bytes that happen to form UTF-8 would read back as other text.
    if (fits && (!high || !IsUtf8(bytes)))
        return bytes;
    // Taken both when a character does not fit and when the code-page bytes would decode as
    // different text.
    return text.toUtf8().toStdString();
}

std::string EditedText(const std::string& original, const QString& shown)
{
    // Unchanged text keeps its bytes even where EncodeText would pick the other encoding, so UTF-8
    // text that also fits the code page is not rewritten.
    if (shown == DecodeText(original))
        return original;
    return EncodeText(shown);
}

}  // namespace platform
