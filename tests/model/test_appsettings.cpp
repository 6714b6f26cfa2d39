/*
 * Tests how AppSettings loads and saves through the platform::Settings store. Covered are defaults
 * from an empty store, every key being written, round trips of odd text, leaving the file
 * untouched when nothing changed, corrupt values falling back to defaults, repair of the palette
 * contrast, a store that cannot be written, and the unit, rounding and file-name helpers. Tests
 * that name a section get a separate store, while a default store uses the file in the test
 * settings folder. Tests that point QSettings at another folder set the path back before they
 * check anything. DoubleBytes builds stored velocity bytes, and ExpectDefaults lists the values
 * expected after loading from a store without keys.
 */
#include "model/appsettings.h"

#include "platform/core/settings.h"

#include "testsupport.h"

#include <QSettings>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>

#include <fcntl.h>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// The folder the test program put the settings in.
std::string TestSettingsFolder()
{
    // The settings folder is a sibling named settings beside the scratch folder.
    return fs::path(testsupport::ScratchDir()).parent_path().string() + "/settings";
}

std::string DoubleBytes(double value)
{
    // Lays out the double's 8 bytes least significant first, whatever the host order, in the
    // binary form the velocity is stored in.
    std::string bytes(8, '\0');
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, 8);
    for (int i = 0; i < 8; ++i)
        bytes[static_cast<std::size_t>(i)] = static_cast<char>((bits >> (8 * i)) & 0xFF);
    return bytes;
}

// m_bData32 is 1 here because ProfSize 0 selects 32-bit data.
void ExpectDefaults(const AppSettings& s)
{
    EXPECT_EQ(0, s.m_nZeroLevel);
    EXPECT_EQ(0, s.m_nVertScale);
    EXPECT_EQ(0, s.m_nProfOrder);
    EXPECT_EQ(0, s.m_nProfSize);
    EXPECT_EQ(1, s.m_bData32);
    EXPECT_EQ(4, s.m_nMaxProfile);
    EXPECT_EQ(0, s.m_nUnits);
    EXPECT_EQ(0, s.m_nTitleFlag);
    EXPECT_EQ("", s.m_strTitleText);
    EXPECT_EQ(1, s.m_nOrientation);
    EXPECT_EQ(0, s.m_nCoordOrder);
    EXPECT_EQ("", s.m_strCurDir);
    EXPECT_EQ(1, s.m_nMapType);
    EXPECT_EQ(100, s.m_nMapOpacity);
    EXPECT_EQ(100.0, s.m_dVelocity);
    EXPECT_TRUE(s.m_palette == PaletteData());
    for (const std::string& name : s.m_strMarkerTypes)
        EXPECT_EQ("", name);
}

TEST(AppSettings, PaletteIsTheGreyRampIn260Bytes)
{
    const PaletteData palette;
    // The palette is a grey ramp rising 0x040404 per index, so colors[63] is 63 · 0x040404 =
    // 0xFCFCFC.
    EXPECT_EQ(0u, palette.colors[0]);
    EXPECT_EQ(32u * 0x040404u, palette.colors[32]);
    EXPECT_EQ(0xFCFCFCu, palette.colors[63]);
    EXPECT_EQ(1.0f, palette.contrast);
    const std::string bytes = palette.ToBytes();
    // 64 four-byte colours plus a four-byte contrast make 260 bytes. Bytes 4 to 7 are colors[1],
    // lowest byte first, and bytes 256 to 259 hold the contrast.
    ASSERT_EQ(260u, bytes.size());
    EXPECT_EQ(std::string("\x04\x04\x04\x00", 4), bytes.substr(4, 4));
    EXPECT_EQ(std::string("\x00\x00\x80\x3f", 4), bytes.substr(256, 4));
}

TEST(AppSettings, EmptyStoreGivesDefaultsAndSavingWritesEveryValue)
{
    platform::Settings store("empty-store-test");
    AppSettings settings;
    // A freshly constructed object has orientation 0, but loading from an empty store sets it to
    // 1, so loading resets fields rather than keeping them.
    EXPECT_EQ(0, settings.m_nOrientation) << "before loading";
    settings.LoadSettings(store);
    ExpectDefaults(settings);

    ASSERT_TRUE(settings.SaveSettings(store));
    for (const char* key : {AppSettings::kZeroLevel, AppSettings::kVertScale, AppSettings::kProfOrder,
                            AppSettings::kProfSize, AppSettings::kMaxProfile, AppSettings::kUnits,
                            AppSettings::kTitleFlag, AppSettings::kTitleText, AppSettings::kOrientation,
                            AppSettings::kCoordOrder, AppSettings::kCurDir, AppSettings::kVelocity,
                            AppSettings::kPalette, AppSettings::kMapType, AppSettings::kMapOpacity})
        EXPECT_TRUE(store.Contains(key)) << key;
    // There is one key per marker type, named as MarkerTypeKey gives.
    for (int type = 0; type < AppSettings::kMarkerTypes; ++type)
        EXPECT_TRUE(store.Contains(AppSettings::MarkerTypeKey(type))) << type;
    EXPECT_EQ("Type #13", AppSettings::MarkerTypeKey(13));
    std::string velocity;
    // The velocity is stored as raw binary bytes, not as text.
    ASSERT_TRUE(store.GetBinary(AppSettings::kVelocity, velocity));
    EXPECT_EQ(DoubleBytes(100.0), velocity);
}

TEST(AppSettings, StoreLivesInTheChosenFolderUnderSectionSettings)
{
    platform::Settings store;
    // The default store's file lives under the test settings folder, and the values go in its
    // settings section.
    const std::string expected = TestSettingsFolder() + "/Norvane/NVX Quarvis 2018.conf";
    EXPECT_EQ(expected, store.FileName());
    AppSettings settings;
    settings.m_nMaxProfile = 7;
    ASSERT_TRUE(settings.SaveSettings(store));
    const std::string text = testsupport::ReadFile(expected);
    EXPECT_NE(std::string::npos, text.find("[settings]"));
    EXPECT_NE(std::string::npos, text.find("MaxProfile=7"));
}

TEST(AppSettings, ValuesWrittenComeBack)
{
    platform::Settings store("round-trip-test");
    AppSettings written;
    written.m_nZeroLevel = 37;
    written.m_nVertScale = 1;
    written.m_nProfOrder = 1;
    written.m_nProfSize = 2;
    written.m_nMaxProfile = 10;
    written.m_nUnits = 1;
    written.m_nTitleFlag = 1;
    // Bytes that are not valid UTF-8 must come back byte for byte.
    written.m_strTitleText = "Gel\xe4nde S\xfc" "d";  // Windows-1252 bytes
    written.m_nOrientation = 0;
    written.m_nCoordOrder = 1;
    written.m_strCurDir = "/home/u/qvx projects/\xc3\xa4";  // UTF-8
    written.m_nMapType = 3;
    written.m_nMapOpacity = 0;
    written.m_dVelocity = 123.25;
    written.m_palette.colors[5] = 0x00FF8040;
    written.m_palette.contrast = 12.7f;
    written.m_strMarkerTypes[0] = "Pipe";
    // A name that looks like the store's own serialized prefix must still read back as plain text.
    written.m_strMarkerTypes[13] = "@ByteArray(x)";
    ASSERT_TRUE(written.SaveSettings(store));

    platform::Settings again("round-trip-test");
    AppSettings read;
    read.LoadSettings(again);
    EXPECT_EQ(37, read.m_nZeroLevel);
    EXPECT_EQ(1, read.m_nVertScale);
    EXPECT_EQ(1, read.m_nProfOrder);
    EXPECT_EQ(2, read.m_nProfSize);
    // m_bData32 is not read back as such; it follows from ProfSize 2.
    EXPECT_EQ(1, read.m_bData32);
    EXPECT_EQ(10, read.m_nMaxProfile);
    EXPECT_EQ(1, read.m_nUnits);
    EXPECT_EQ(1, read.m_nTitleFlag);
    EXPECT_EQ(written.m_strTitleText, read.m_strTitleText);
    EXPECT_EQ(0, read.m_nOrientation);
    EXPECT_EQ(1, read.m_nCoordOrder);
    EXPECT_EQ(written.m_strCurDir, read.m_strCurDir);
    EXPECT_EQ(3, read.m_nMapType);
    EXPECT_EQ(0, read.m_nMapOpacity);
    EXPECT_EQ(123.25, read.m_dVelocity);
    EXPECT_TRUE(read.m_palette == written.m_palette);
    EXPECT_EQ(written.m_strMarkerTypes, read.m_strMarkerTypes);
}

// The settings are written more than once as the program ends (when it is asked to
// end, then as it closes): values the store holds already leave its file as it is, and
// only a changed value rewrites it.
TEST(AppSettings, SavingWhatTheStoreHoldsLeavesItsFileAlone)
{
    AppSettings settings;
    settings.m_nUnits = 1;
    settings.m_strTitleText = "Gel\xe4nde";  // Windows-1252 bytes
    settings.m_strMarkerTypes[2] = "Pipe";
    settings.m_palette.colors[5] = 0x00FF8040;
    std::string file;
    {
        platform::Settings store;
        ASSERT_TRUE(settings.SaveSettings(store));
        file = store.FileName();
    }
    // The inode shows whether the file was replaced, and the nanosecond modification time shows
    // whether it was written in place.
    auto stamp = [&file] {
        struct stat st {};
        EXPECT_EQ(0, ::stat(file.c_str(), &st));
        return std::to_string(st.st_ino) + ":" + std::to_string(st.st_mtim.tv_sec) + "." +
               std::to_string(st.st_mtim.tv_nsec);
    };
    const std::string written = stamp();
    {
        platform::Settings store;
        ASSERT_TRUE(settings.SaveSettings(store));
    }
    // A second save of the same values must leave both the inode and the time unchanged.
    EXPECT_EQ(written, stamp());

    settings.m_nMapOpacity = 40;
    {
        platform::Settings store;
        ASSERT_TRUE(settings.SaveSettings(store));
    }
    EXPECT_NE(written, stamp());
    AppSettings read;
    // A temporary default store reads the same file the saves wrote.
    read.LoadSettings(platform::Settings());
    EXPECT_EQ(40, read.m_nMapOpacity);
    EXPECT_EQ(1, read.m_nUnits);
    EXPECT_EQ(settings.m_strTitleText, read.m_strTitleText);
}

// A text the store holds in a form that does not read back as itself (a lone UTF-16
// surrogate, as a hand-edited file can give) is written as the program read it when the
// file is written again, so it reads back the same at the next start.
TEST(AppSettings, ATextThatDoesNotReadBackAsItselfIsWrittenAsRead)
{
    std::string file;
    {
        platform::Settings store("odd-text-test");
        store.WriteString("Text", "placeholder");
        ASSERT_TRUE(store.Flush());
        file = store.FileName();
    }
    std::string text = testsupport::ReadFile(file);
    const std::size_t at = text.find("placeholder");
    ASSERT_NE(std::string::npos, at);
    // Replaces the 11 characters of "placeholder" with hand-edited escaped text.
    testsupport::WriteFile(file, text.replace(at, 11, R"(F\x7f\0\x7DDDDfe1=/home)"));
    std::string read;
    {
        platform::Settings store("odd-text-test");
        read = store.GetString("Text", "");
        ASSERT_FALSE(read.empty());
        store.WriteString("Text", read);
        // Writing another changed key makes sure the file is actually rewritten.
        store.WriteString("Other", "changed");
        ASSERT_TRUE(store.Flush());
    }
    // As at the next start: a file with another time is read anew, not from the cache.
    const timespec later[2] = {{2000000000, 0}, {2000000000, 0}};
    ASSERT_EQ(0, ::utimensat(AT_FDCWD, file.c_str(), later, 0));
    EXPECT_EQ(read, platform::Settings("odd-text-test").GetString("Text", ""));
}

TEST(AppSettings, ProfSizeDecidesTheDataWidth)
{
    // Only ProfSize 1 selects 16-bit data; 0 and 2 select 32-bit.
    for (const auto& [size, data32] : {std::pair{0, 1}, std::pair{1, 0}, std::pair{2, 1}}) {
        platform::Settings store("prof-size-test");
        store.WriteInt(AppSettings::kProfSize, size);
        AppSettings settings;
        settings.LoadSettings(store);
        EXPECT_EQ(data32, settings.m_bData32) << size;
    }
}

// Every corrupt value falls back: nothing is copied in blindly.
TEST(AppSettings, CorruptValuesFallBackToTheirDefaults)
{
    // Each case spoils one key. Palettes are one byte short or long, or text. Velocities are 7
    // bytes, NaN, 1000, 0 or written as an int. The other keys get values just outside what loads
    // elsewhere: MaxProfile 0 and 11 against 6 and 10, MapOpacity 101 and -20 against 0 and 40,
    // MapType 4 against 3, and ZeroLevel 2000000000 against 37.
    const std::pair<const char*, void (*)(platform::Settings&)> cases[] = {
        {"short palette", [](platform::Settings& s) { s.WriteBinary("Palette", std::string(259, '\x10')); }},
        {"long palette", [](platform::Settings& s) { s.WriteBinary("Palette", std::string(261, '\x10')); }},
        {"palette text", [](platform::Settings& s) { s.WriteString("Palette", "grey"); }},
        {"NaN contrast",
         [](platform::Settings& s) {
             PaletteData p;
             p.contrast = std::numeric_limits<float>::quiet_NaN();
             s.WriteBinary("Palette", p.ToBytes());
         }},
        {"huge contrast",
         [](platform::Settings& s) {
             PaletteData p;
             p.contrast = 1e30f;
             s.WriteBinary("Palette", p.ToBytes());
         }},
        {"short velocity", [](platform::Settings& s) { s.WriteBinary("Velocity", std::string(7, '\x01')); }},
        {"NaN velocity",
         [](platform::Settings& s) { s.WriteBinary("Velocity", DoubleBytes(std::numeric_limits<double>::quiet_NaN())); }},
        {"velocity 1000", [](platform::Settings& s) { s.WriteBinary("Velocity", DoubleBytes(1000.0)); }},
        {"velocity 0", [](platform::Settings& s) { s.WriteBinary("Velocity", DoubleBytes(0.0)); }},
        {"velocity as int", [](platform::Settings& s) { s.WriteInt("Velocity", 150); }},
        {"max profile 0", [](platform::Settings& s) { s.WriteInt("MaxProfile", 0); }},
        {"max profile 11", [](platform::Settings& s) { s.WriteInt("MaxProfile", 11); }},
        {"prof size 3", [](platform::Settings& s) { s.WriteInt("ProfSize", 3); }},
        {"prof size -1", [](platform::Settings& s) { s.WriteInt("ProfSize", -1); }},
        {"vert scale 2", [](platform::Settings& s) { s.WriteInt("VertScale", 2); }},
        {"orientation text", [](platform::Settings& s) { s.WriteString("Orientation", "abc"); }},
        {"orientation 0.5", [](platform::Settings& s) { s.WriteString("Orientation", "0.5"); }},
        {"zero level huge", [](platform::Settings& s) { s.WriteString("ZeroLevel", "99999999999"); }},
        {"zero level far", [](platform::Settings& s) { s.WriteInt("ZeroLevel", 2000000000); }},
        {"units 5", [](platform::Settings& s) { s.WriteInt("Units", 5); }},
        {"coord order bytes", [](platform::Settings& s) { s.WriteBinary("CoordOrder", std::string("\x01\x00", 2)); }},
        {"map type 4", [](platform::Settings& s) { s.WriteInt("MapType", 4); }},
        {"map opacity 101", [](platform::Settings& s) { s.WriteInt("MapOpacity", 101); }},
        {"map opacity -20", [](platform::Settings& s) { s.WriteInt("MapOpacity", -20); }},
    };
    int n = 0;
    for (const auto& [name, corrupt] : cases) {
        // Each case gets its own section, so no earlier corruption carries over.
        const std::string section = "corrupt-" + std::to_string(++n);
        platform::Settings store(section);
        corrupt(store);
        // Flushing and reading through a new store makes the value pass through the file.
        ASSERT_TRUE(store.Flush());
        platform::Settings reread(section);
        AppSettings settings;
        settings.LoadSettings(reread);
        SCOPED_TRACE(name);
        ExpectDefaults(settings);
    }
}

// A stored contrast that would blank or invert every radargram becomes 1.0; the
// stored colours are still taken.
TEST(AppSettings, StoredContrastOfZeroNegativeOrNonFiniteBecomesOne)
{
    int n = 0;
    for (const float contrast : {0.0f, -2.0f, -std::numeric_limits<float>::infinity(),
                                 std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()}) {
        SCOPED_TRACE(contrast);
        const std::string section = "contrast-" + std::to_string(++n);
        PaletteData stored;
        stored.colors[32] = 0xFFFFFF;
        stored.contrast = contrast;
        platform::Settings store(section);
        store.WriteBinary("Palette", stored.ToBytes());
        ASSERT_TRUE(store.Flush());
        AppSettings settings;
        // The contrast is preset to 7, so a result of 1 proves it was replaced rather than kept.
        settings.m_palette.contrast = 7.0f;
        settings.LoadSettings(platform::Settings(section));
        EXPECT_EQ(1.0f, settings.m_palette.contrast);
        EXPECT_EQ(0xFFFFFFu, settings.m_palette.colors[32]);
    }
}

TEST(AppSettings, MissingPaletteAndVelocityKeepTheValuesHeld)
{
    platform::Settings store("keep-held-test");
    AppSettings settings;
    settings.m_palette.contrast = 5.0f;
    settings.m_dVelocity = 80.0;
    // With neither key stored, the palette and velocity keep the values already held, unlike the
    // fields that loading resets.
    settings.LoadSettings(store);
    EXPECT_EQ(5.0f, settings.m_palette.contrast);
    EXPECT_EQ(80.0, settings.m_dVelocity);
}

TEST(AppSettings, SaveReportsAStoreThatCannotBeWritten)
{
    const std::string original = TestSettingsFolder();
    // A folder created under the store's file name makes writing that file impossible.
    const std::string blocked = testsupport::ScratchDir();
    // The store's file name is taken by a folder.
    fs::create_directories(blocked + "/Norvane/NVX Quarvis 2018.conf");
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(blocked));
    bool saved = true;
    {
        platform::Settings store;
        AppSettings settings;
        saved = settings.SaveSettings(store);
    }
    // The path is set back before the checks, and the last check confirms the default store is in
    // the normal folder again.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(original));
    EXPECT_FALSE(saved);
    EXPECT_EQ(original + "/Norvane/NVX Quarvis 2018.conf", platform::Settings().FileName());
}

// A settings file may hold a serialized value ("@Variant(...)", which this program never
// writes) that claims a list of two thousand million entries (found by fuzzing: the
// store's parser tries to reserve what is claimed). The value gives its default and
// every other value is read.
TEST(AppSettings, ValueClaimingMoreMemoryThanThereIsIsMissing)
{
    const std::string original = TestSettingsFolder();
    const std::string folder = testsupport::ScratchDir();
    fs::create_directories(folder + "/Norvane");
    // ZeroLevel holds a serialized value, while MaxProfile and TitleText are plain.
    testsupport::WriteFile(folder + "/Norvane/NVX Quarvis 2018.conf",
                           "[settings]\nMaxProfile=6\nZeroLevel=@Variant(\\0\\0\\0\\v\\x7f\\xff\\xff\\xff)\n"
                           "TitleText=North field\n");
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(folder));
    AppSettings settings;
    {
        const platform::Settings store;
        // Loading must drop only ZeroLevel, leaving it at default 0, and still read the other two
        // keys.
        settings.LoadSettings(store);
    }
    {
        platform::Settings store;
        settings.SaveSettings(store);
    }
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(original));
    EXPECT_EQ(0, settings.m_nZeroLevel);
    EXPECT_EQ(6, settings.m_nMaxProfile);
    EXPECT_EQ("North field", settings.m_strTitleText);
}

TEST(AppSettings, UnitHelpers)
{
    AppSettings settings;
    EXPECT_EQ("m", settings.GetUnitName());
    EXPECT_EQ(10.0, settings.ToMetres(10.0));
    EXPECT_EQ(10.0, settings.ToDisplayUnits(10.0));
    settings.m_nUnits = 1;
    EXPECT_EQ("ft", settings.GetUnitName());
    // 10 ft are 3.048 m.
    EXPECT_DOUBLE_EQ(3.048, settings.ToMetres(10.0));
    EXPECT_DOUBLE_EQ(10.0, settings.ToDisplayUnits(3.048));

    // A velocity of 100 m/us shown in feet and taken back unchanged stays 100.
    const double shown = RoundTo(settings.ToDisplayUnits(100.0), 100);
    // 100 m are 328.084 ft, which rounds to 328.08; that converts back to 99.9998 m, which rounds
    // to 100 again.
    EXPECT_DOUBLE_EQ(328.08, shown);
    EXPECT_EQ(100.0, RoundTo(settings.ToMetres(shown), 100));
}

TEST(AppSettings, RoundToWorksOnTheDoubleProduct)
{
    // Here n is a factor, not a count of digits. 0.125 · 100 is 12.5, which gives 13, so 0.13.
    // 1.005 · 100 is 100.4999… in double, so 1.0. n = 0 gives x back unchanged.
    const struct {
        double x;
        int n;
        double expected;
    } cases[] = {
        {0.125, 100, 0.13},
        {1.005, 100, 1.0},  // 100.49999999999999
        {-1.7, 1, -1.0},
        {2.5, 1, 3.0},
        {1e300, 100, 1e300},  // no integer part to round to
        {7.25, 0, 7.25},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, RoundTo(c.x, c.n)) << c.x << " " << c.n;
    // NaN passes through as NaN.
    EXPECT_TRUE(std::isnan(RoundTo(std::numeric_limits<double>::quiet_NaN(), 100)));
}

TEST(AppSettings, FileNameFromPath)
{
    // Both backslash and slash separate path parts.
    EXPECT_EQ("b.qvx", GetFileNameFromPath("C:\\a\\b.qvx"));
    EXPECT_EQ("b.qvx", GetFileNameFromPath("b.qvx"));
    EXPECT_EQ("y.rad", GetFileNameFromPath("/x/y.rad"));
    // A path ending in a separator gives an empty name.
    EXPECT_EQ("", GetFileNameFromPath("dir\\"));
}

}  // namespace
