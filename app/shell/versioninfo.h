#pragma once

#include <cstdint>
#include <map>
#include <string>

// The program's version strings ("ProductName", "FileVersion", ...), fixed by the build.
class CVersionInfo {
public:
    CVersionInfo();
    // Stands in for a version block with exactly these strings.
    explicit CVersionInfo(std::map<std::string, std::string> strings);
    ~CVersionInfo();

    int Load();
    // FALSE when the block was not loaded or has no string `key`.
    int Query(const std::string& key, std::string& value) const;

    int GetCompanyName(std::string& value) const { return Query("CompanyName", value); }
    int GetFileVersion(std::string& value) const { return Query("FileVersion", value); }
    int GetLegalCopyright(std::string& value) const { return Query("LegalCopyright", value); }
    int GetProductName(std::string& value) const { return Query("ProductName", value); }
    int GetProductVersion(std::string& value) const { return Query("ProductVersion", value); }

private:
    void Free();

    std::map<std::string, std::string> m_data;
    bool m_bSupplied = false;
    uint8_t m_bLoaded = 0;
};
