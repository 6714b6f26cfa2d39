#pragma once

#include "platformapi.h"

#include <memory>
#include <string>
#include <string_view>

class QSettings;

namespace platform {

// The program's stored settings: the user's settings of organisation "Norvane",
// application "NVX Quarvis 2018", one section (group) per object. Values keep the
// three kinds of the Windows profile functions: integers, texts and byte blocks.
// Texts are bytes as the program holds them; they come back byte for byte.
class PLATFORM_API Settings {
public:
    static constexpr const char* kOrganisation = "Norvane";
    // The program's title: the settings' application and the caption of its own boxes.
    static constexpr const char* kApplication = "NVX Quarvis 2018";
    static constexpr const char* kDefaultSection = "settings";

    explicit Settings(std::string_view section = kDefaultSection);
    ~Settings();
    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;

    bool Contains(std::string_view key) const;

    // The stored value, or `def` when it is missing or is not an integer that fits.
    int GetInt(std::string_view key, int def) const;
    // The stored text, or `def` when it is missing.
    std::string GetString(std::string_view key, const std::string& def) const;
    // True and the stored bytes when the value exists.
    bool GetBinary(std::string_view key, std::string& bytes) const;

    // A value the store holds already is left as it is (Flush then has nothing to write).
    void WriteInt(std::string_view key, int value);
    void WriteString(std::string_view key, const std::string& value);
    void WriteBinary(std::string_view key, std::string_view bytes);
    void Remove(std::string_view key);

    // Writes what is pending to the store; false when the store cannot be written.
    bool Flush();

    // The file behind the store (for messages and tests).
    std::string FileName() const;

private:
    std::unique_ptr<QSettings> m_settings;
};

}  // namespace platform
