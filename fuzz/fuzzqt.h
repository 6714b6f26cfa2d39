#pragma once

// Qt for the harnesses that draw, export or read settings: the offscreen platform unless
// another was asked for, the settings in the scratch folder (never the user's), and
// silent message boxes.

#include "fuzzsupport.h"

#include "platform/core/settings.h"

#include <QSettings>
#include <QString>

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
