/*
 * Maps a sample file read-only and guards the view with an optional named lock. MapFile resets the
 * object, records the path and options, opens the file and derives the view length and lock name;
 * MapHandle then maps the view and, when the mapping is named, creates the lock. Open takes the
 * lock and hands out the bytes, Close gives the lock back, and UnMap undoes everything. Each
 * failure goes through Refuse, so a failed call always leaves the object unmapped, with GetError
 * naming the file.
 */
#include "memmapfile.h"

#include "platform/core/textnumbers.h"

#include <algorithm>

CMemMapFile::~CMemMapFile()
{
    UnMap();
}

bool CMemMapFile::Refuse(const std::string& why)
{
    // UnMap keeps m_strPath and m_error, so the reason recorded here still names the file that
    // failed.
    UnMap();
    m_error = {why, m_strPath, 0};
    return false;
}

bool CMemMapFile::MapFile(const std::string& path, bool readOnly, std::uint32_t /*shareMode*/, bool appendNull,
                          bool named, bool /*growable*/, std::uint64_t startOffset, std::uint64_t bytesToMap)
{
    // Mapping again must not leave the old view or lock behind.
    UnMap();
    m_strPath = path;
    m_error.Clear();
    m_bAppendNull = appendNull;
    m_bReadOnly = readOnly;
    if (!readOnly)
        return Refuse("cannot map " + path + ": only read-only mappings are supported");
    std::string error;
    if (!m_mapping.Open(path, &error))
        return Refuse(error);
    const std::uint64_t size = m_mapping.FileSize();
    if (size == 0)
        return Refuse(path + " is empty");
    // Unlike a 32-bit process, a view of any size fits: files of 4 GiB and more map too.
    m_dwLength = bytesToMap != 0 ? bytesToMap : size;
    // Set before MapHandle, which creates a lock only when this name is not empty.
    m_sMappingName = CreateMappingName(path, named);
    return MapHandle(startOffset);
}

bool CMemMapFile::MapHandle(std::uint64_t startOffset)
{
    std::string error;
    if (!m_mapping.Map(startOffset, m_dwLength, m_bAppendNull ? 2 : 0, &error))
        return Refuse(error);
    // A view whose lock cannot be made is no use: holders could not keep others out.
    if (!m_sMappingName.empty() && !m_hMutex.Create(CreateMutexName(), &error))
        return Refuse(error);
    // Set only after the lock exists, so a failed lock leaves IsMapped() false.
    m_lpData = m_mapping.Data();
    return true;
}

bool CMemMapFile::MapMemory(const std::string& name, std::uint32_t, bool)
{
    return Refuse("cannot map " + name + ": memory-backed mappings are not available");
}

bool CMemMapFile::MapExistingMemory(const std::string& name, std::uint32_t, bool)
{
    return Refuse("cannot map " + name + ": memory-backed mappings are not available");
}

const void* CMemMapFile::Open(std::uint32_t timeoutMs)
{
    if (!m_lpData) {
        m_openStatus = OpenStatus::NotMapped;
        m_error = {"no mapped file to open", m_strPath, 0};
        return nullptr;
    }
    // A second Open takes no second hold, so one Close releases the lock however often Open was
    // called.
    if (m_bOpen)
        return m_lpData;
    // An unnamed mapping has no lock: once mapped, Open always succeeds.
    if (m_hMutex.IsCreated()) {
        std::string error;
        switch (m_hMutex.Acquire(timeoutMs, &error)) {
        case platform::LockResult::Acquired:
            break;
        case platform::LockResult::TimedOut:
            m_openStatus = OpenStatus::TimedOut;
            m_error = {"another program keeps " + m_sMappingName + " open", m_strPath, 0};
            return nullptr;
        case platform::LockResult::Failed:
            m_openStatus = OpenStatus::LockFailed;
            m_error = {error, m_strPath, 0};
            return nullptr;
        }
    }
    m_bOpen = true;
    m_openStatus = OpenStatus::Opened;
    return m_lpData;
}

bool CMemMapFile::Close()
{
    if (!m_bOpen)
        return false;
    m_bOpen = false;
    if (m_hMutex.IsCreated())
        m_hMutex.Release();
    return true;
}

bool CMemMapFile::Flush()
{
    return m_lpData && m_mapping.Flush();
}

void CMemMapFile::UnMap()
{
    // Close comes first, so a lock still held is released before the lock object is closed.
    Close();
    if (m_lpData)
        m_mapping.Flush();
    m_mapping.Close();
    m_hMutex.Close();
    m_lpData = nullptr;
    m_bReadOnly = true;
    m_sMappingName.clear();
    m_dwLength = 0;
}

std::string CMemMapFile::CreateMappingName(const std::string& path, bool named)
{
    if (!named)
        return std::string();
    std::string name = path;
    // For example, "C:\Data\a.rd3" gives "C:_DATA_A.RD3", and CreateMutexName then gives
    // "C:_DATA_A.RD3MUTEX"; a '/' stays as it is.
    std::replace(name.begin(), name.end(), '\\', '_');
    return platform::ToUpperAscii(name);
}

std::string CMemMapFile::CreateMutexName() const
{
    return m_sMappingName + "MUTEX";
}
