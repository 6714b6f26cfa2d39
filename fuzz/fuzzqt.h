#pragma once

// Qt for the harnesses that draw, export or read settings: the offscreen platform unless
// another was asked for, the settings in the scratch folder (never the user's), and
// silent message boxes.

#include "fuzzsupport.h"

#include "platform/core/settings.h"

#include <QImage>
#include <QPainter>
#include <QSettings>
#include <QString>

#include <sanitizer/lsan_interface.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace fuzzsupport {

template <class Application>
void StartQt(int* argc, char*** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static Application app(*argc, *argv);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       QString::fromStdString(ScratchDir() + "/settings"));
    SilenceMessageBoxes();
}

// Qt keeps a font engine, glyph cache, shaper and font database entry for every font and
// size text is drawn in, and never frees them: they hang from per-thread roots (the
// FreeType data and the font cache) that the leak checker cannot reach through Qt's
// thread data. Drawing the first text here makes those roots, and they alone are marked
// as no leak; what Qt's caches take in later is reachable from them, and any other
// allocation, ours or made for us inside Qt, is still checked.
inline void AdoptQtFontCaches()
{
    __lsan::ScopedDisabler rootsAreNoLeak;
    QImage image(16, 16, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.drawText(0, 12, QStringLiteral("0"));
}

// The file the program reads its settings from, with its folder made.
inline std::string SettingsFile()
{
    QSettings probe(QSettings::NativeFormat, QSettings::UserScope, platform::Settings::kOrganisation,
                    platform::Settings::kApplication);
    const std::string file = probe.fileName().toStdString();
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    return file;
}

}  // namespace fuzzsupport
