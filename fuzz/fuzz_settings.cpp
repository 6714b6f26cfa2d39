// The stored settings (the user's settings file, section "settings"): any file content
// gives every value in its range or its default, never a crash; the values saved read
// back the same.

#include "fuzzqt.h"

#include "model/appsettings.h"
#include "platform/core/settings.h"

#include <QGuiApplication>
#include <QSettings>
#include <QString>

#include <cmath>
#include <ctime>
#include <string>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace {

std::string g_file;

std::string Values(const AppSettings& s)
{
    std::string text = std::to_string(s.m_nMaxProfile) + " " + std::to_string(s.m_nVertScale) + " " +
                       std::to_string(s.m_nZeroLevel) + " " + std::to_string(s.m_nProfSize) + " " +
                       std::to_string(s.m_nProfOrder) + " " + std::to_string(s.m_bData32) + " " +
                       std::to_string(s.m_nUnits) + " " + std::to_string(s.m_nTitleFlag) + " " +
                       std::to_string(s.m_nOrientation) + " " + std::to_string(s.m_nCoordOrder) + "\n";
    text += s.m_strCurDir + "\n" + s.m_strTitleText + "\n" + s.m_palette.ToBytes();
    double velocity = s.m_dVelocity;
    text.append(reinterpret_cast<const char*>(&velocity), sizeof velocity);
    for (const std::string& name : s.m_strMarkerTypes)
        text += "\n" + name;
    return text;
}

void CheckRanges(const AppSettings& s)
{
    FUZZ_CHECK(s.m_nMaxProfile >= 1 && s.m_nMaxProfile <= 10);
    FUZZ_CHECK(s.m_nVertScale == 0 || s.m_nVertScale == 1);
    FUZZ_CHECK(s.m_nProfSize >= 0 && s.m_nProfSize <= 2);
    FUZZ_CHECK(s.m_nProfOrder == 0 || s.m_nProfOrder == 1);
    FUZZ_CHECK(std::abs(s.m_nZeroLevel) <= AppSettings::kMaxZeroLevel);
    FUZZ_CHECK(std::isfinite(s.m_dVelocity) && s.m_dVelocity > 0.0 && s.m_dVelocity <= AppSettings::kMaxVelocity);
    FUZZ_CHECK(std::isfinite(s.m_palette.contrast) && s.m_palette.contrast >= 0.0f);
}

// QSettings reads a file again only when its time stamp or size changed: every input
// gets a time stamp of its own.
void Touch(const std::string& file)
{
    static long tick = 1000000;
    ++tick;
    const timespec stamp[2] = {{tick, 0}, {tick, 0}};
    ::utimensat(AT_FDCWD, file.c_str(), stamp, 0);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // The program reads its settings with its application object made, and a stored
    // value may name a type of the GUI library (QVariant's own format).
    fuzzsupport::StartQt<QGuiApplication>(argc, argv);
    g_file = fuzzsupport::SettingsFile();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    {
        std::ofstream out(g_file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    Touch(g_file);
    AppSettings loaded;
    {
        const platform::Settings store;
        loaded.LoadSettings(store);
    }
    CheckRanges(loaded);

    // Exit saves the settings; the next start reads them.
    {
        platform::Settings store;
        FUZZ_CHECK(loaded.SaveSettings(store));
    }
    Touch(g_file);
    AppSettings again;
    {
        const platform::Settings store;
        again.LoadSettings(store);
    }
    FUZZ_CHECK(Values(again) == Values(loaded));
    return 0;
}
