// The conversion between text bytes of the files and the text widgets show.

#include "platform/core/filetext.h"

#include <QString>
#include <gtest/gtest.h>

#include <string>

namespace {

QString U(const char16_t* text)
{
    return QString::fromUtf16(text);
}

TEST(FileText, DecodesUtf8AndElseWindows1252)
{
    struct Case {
        std::string bytes;
        QString text;
    };
    const Case cases[] = {
        {"", QString()},
        {"Pipe 3", U(u"Pipe 3")},
        {"R\xF6hre", U(u"R\u00F6hre")},                  // Windows-1252
        {"R\xC3\xB6hre", U(u"R\u00F6hre")},              // UTF-8
        {"\x80 \x9F \x8A", U(u"\u20AC \u0178 \u0160")},  // the code page's own row
        {"\x81\x8D\x8F\x90\x9D", U(u"\u0081\u008D\u008F\u0090\u009D")},  // unassigned bytes
        {"3\xB0 \xB5s", U(u"3\u00B0 \u00B5s")},
        {"C\xC3", U(u"C\u00C3")},  // cut UTF-8 is no UTF-8
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::DecodeText(c.bytes), c.text) << c.bytes;
}

TEST(FileText, EncodesInTheCodePageWhereItReadsBackTheSame)
{
    struct Case {
        QString text;
        std::string bytes;
    };
    const Case cases[] = {
        {U(u"Pipe 3"), "Pipe 3"},
        {U(u"R\u00F6hre \u20AC"), "R\xF6hre \x80"},
        {U(u"\u0081\u009D"), "\x81\x9D"},
        // The code page lacks these: UTF-8, nothing replaced.
        {U(u"\u0416\u0435\u043B\u0435\u0437\u043E"), "\xD0\x96\xD0\xB5\xD0\xBB\xD0\xB5\xD0\xB7\xD0\xBE"},
        {U(u"A \u4E2D"), "A \xE4\xB8\xAD"},
        // "\u00C3\u00B6" in the code page is C3 B6, which would read back as "\u00F6".
        {U(u"\u00C3\u00B6"), "\xC3\x83\xC2\xB6"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::EncodeText(c.text), c.bytes) << c.text.toStdString();
        EXPECT_EQ(platform::DecodeText(platform::EncodeText(c.text)), c.text) << c.text.toStdString();
    }
    // Every character of the code page comes back as its own byte.
    for (int b = 1; b < 256; ++b) {
        const std::string byte(1, static_cast<char>(b));
        EXPECT_EQ(platform::EncodeText(platform::DecodeText(byte)), byte) << b;
    }
}

TEST(FileText, TextLeftAloneKeepsItsBytes)
{
    // Either encoding, as the file had it, survives a look in a dialog.
    for (const std::string original : {"R\xF6hre", "R\xC3\xB6hre", "\xC3\x83\xC2", "plain", ""})
        EXPECT_EQ(platform::EditedText(original, platform::DecodeText(original)), original);
    // A change is stored in the code page.
    EXPECT_EQ(platform::EditedText("R\xC3\xB6hre", U(u"R\u00F6hren")), "R\xF6hren");
    EXPECT_EQ(platform::EditedText("R\xF6hre", QString()), "");
}

}  // namespace
