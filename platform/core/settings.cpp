#include "settings.h"

#include "filetext.h"

#include <QByteArray>
#include <QSettings>
#include <QString>
#include <QVariant>

namespace platform {
namespace {

QString Key(std::string_view key)
{
    return QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size()));
}

}  // namespace

Settings::Settings(std::string_view section)
    : m_settings(std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                             QString::fromLatin1(kOrganisation), QString::fromLatin1(kApplication)))
{
    m_settings->beginGroup(Key(section));
}

Settings::~Settings() = default;

bool Settings::Contains(std::string_view key) const
{
    return m_settings->contains(Key(key));
}

int Settings::GetInt(std::string_view key, int def) const
{
    const QVariant value = m_settings->value(Key(key));
    if (!value.isValid())
        return def;
    // The INI store hands integers back as text; anything else is not an integer.
    const int type = value.typeId();
    if (type != QMetaType::Int && type != QMetaType::QString && type != QMetaType::LongLong &&
        type != QMetaType::UInt && type != QMetaType::ULongLong)
        return def;
    bool ok = false;
    const int result = value.toInt(&ok);
    return ok ? result : def;
}

std::string Settings::GetString(std::string_view key, const std::string& def) const
{
    const QVariant value = m_settings->value(Key(key));
    if (!value.isValid())
        return def;
    // Texts that are not UTF-8 (Windows code page bytes) are kept as byte blocks.
    if (value.typeId() == QMetaType::QByteArray)
        return value.toByteArray().toStdString();
    if (!value.canConvert<QString>())
        return def;
    return value.toString().toUtf8().toStdString();
}

bool Settings::GetBinary(std::string_view key, std::string& bytes) const
{
    const QVariant value = m_settings->value(Key(key));
    if (!value.isValid() || !value.canConvert<QByteArray>())
        return false;
    bytes = value.toByteArray().toStdString();
    return true;
}

// A value the store holds already is not set again: the settings are written more than
// once as the program ends (when it is asked to end, then as it closes), and the file is
// rewritten only for what changed in between.

void Settings::WriteInt(std::string_view key, int value)
{
    if (Contains(key) && GetInt(key, value == 0 ? 1 : 0) == value)
        return;
    m_settings->setValue(Key(key), value);
}

void Settings::WriteString(std::string_view key, const std::string& value)
{
    // Compared as stored, not as read back: a stored text that does not read back as
    // itself (a lone UTF-16 surrogate from a hand-edited file) is replaced by the value.
    const QVariant stored = IsUtf8(value) ? QVariant(QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size())))
                                          : QVariant(QByteArray(value.data(), static_cast<qsizetype>(value.size())));
    if (m_settings->value(Key(key)) == stored)
        return;
    m_settings->setValue(Key(key), stored);
}

void Settings::WriteBinary(std::string_view key, std::string_view bytes)
{
    const QVariant old = m_settings->value(Key(key));
    if (old.typeId() == QMetaType::QByteArray &&
        old.toByteArray() == QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())))
        return;
    m_settings->setValue(Key(key), QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

void Settings::Remove(std::string_view key)
{
    m_settings->remove(Key(key));
}

bool Settings::Flush()
{
    m_settings->sync();
    return m_settings->status() != QSettings::AccessError;
}

std::string Settings::FileName() const
{
    return m_settings->fileName().toUtf8().toStdString();
}

}  // namespace platform
