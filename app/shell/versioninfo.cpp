/*
 * Holds the version strings in a map. The default constructor fills it from the build's product
 * values, the other constructor takes the strings it is given, and Query reads one string once
 * loaded.
 */
#include "app/shell/versioninfo.h"

#include "app/shell/productinfo.h"

#include <utility>

CVersionInfo::CVersionInfo()
{
    Load();
}

CVersionInfo::CVersionInfo(std::map<std::string, std::string> strings) : m_data(std::move(strings)), m_bSupplied(true)
{
    m_bLoaded = 1;
}

CVersionInfo::~CVersionInfo()
{
    Free();
}

int CVersionInfo::Load()
{
    if (m_bLoaded)
        return 1;
    // Supplied strings are kept as they are; only the default object gets the build's values.
    if (!m_bSupplied) {
        m_data = {
            {"CompanyName", QUARVIS_COMPANY_NAME},
            {"FileVersion", QUARVIS_PRODUCT_VERSION},
            {"LegalCopyright", QUARVIS_LEGAL_COPYRIGHT},
            {"ProductName", ::GetProductName()},
            {"ProductVersion", ::GetProductVersion()},
        };
    }
    m_bLoaded = 1;
    return 1;
}

int CVersionInfo::Query(const std::string& key, std::string& value) const
{
    if (!m_bLoaded)
        return 0;
    const auto it = m_data.find(key);
    if (it == m_data.end())
        return 0;
    value = it->second;
    return 1;
}

void CVersionInfo::Free()
{
    m_data.clear();
    m_bLoaded = 0;
}
