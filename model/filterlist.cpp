#include "filterlist.h"

CFilterList g_filterList;

CFilterList::CFilterList() : m_hList(FilterListCreate())
{
}

CFilterList::~CFilterList()
{
    if (m_hList)
        FilterListDestroy(m_hList);
}

CFilterList& CFilterList::operator=(const CFilterList& other)
{
    if (&other == this)
        return *this;
    // The copy first: a list is never left without filters because a copy failed.
    const FilterListHandle copy = FilterListCreateCopy(other.m_hList);
    if (!copy)
        return *this;
    if (m_hList)
        FilterListDestroy(m_hList);
    m_hList = copy;
    Refresh();
    return *this;
}

bool CFilterList::Apply(const short* src, short* dst, const MeasureInfo* info)
{
    return info && FilterListApply(m_hList, src, dst, *info) != 0;
}

bool CFilterList::Apply32(const int* src, int* dst, const MeasureInfo* info)
{
    return info && FilterListApply32(m_hList, src, dst, *info) != 0;
}

// The edit exports take writable data only for the shape of their interface; the
// library previews it and never writes to it, so mapped read-only samples can be passed.
bool CFilterList::Edit(platform::WindowHandle parent, const short* data, const MeasureInfo* info)
{
    if (!info || FilterListEdit(m_hList, parent, const_cast<short*>(data), *info) == 0)
        return false;
    Refresh();
    return true;
}

bool CFilterList::Edit32(platform::WindowHandle parent, const int* data, const MeasureInfo* info)
{
    if (!info || FilterListEdit32(m_hList, parent, const_cast<int*>(data), *info) == 0)
        return false;
    Refresh();
    return true;
}

bool CFilterList::EditFilter(int index, platform::WindowHandle parent, const short* data, const MeasureInfo* info)
{
    return info && FilterListEditFilter(m_hList, parent, const_cast<short*>(data), *info, index) != 0;
}

bool CFilterList::EditFilter32(int index, platform::WindowHandle parent, const int* data, const MeasureInfo* info)
{
    return info && FilterListEditFilter32(m_hList, parent, const_cast<int*>(data), *info, index) != 0;
}

CFilterInfo* CFilterList::GetAt(int index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_infos.size())
        return nullptr;
    return m_infos[static_cast<std::size_t>(index)].get();
}

bool CFilterList::Load(const char* path)
{
    m_error.Clear();
    if (FilterListLoad(m_hList, path) == 0) {
        m_error = {"cannot read the filter list", path ? path : "", 0};
        return false;
    }
    Refresh();
    return true;
}

bool CFilterList::Save(const char* path)
{
    m_error.Clear();
    if (FilterListSave(m_hList, path) != 0)
        return true;
    m_error = {"cannot write the filter list", path ? path : "", 0};
    return false;
}

int CFilterList::GetSize() const
{
    return FilterListGetSize(m_hList);
}

bool CFilterList::RemoveFilter(int index)
{
    const std::size_t before = m_infos.size();
    if (FilterListRemoveFilter(m_hList, index) == 0)
        return false;
    // Descriptions match filters one to one unless a filter could not describe itself;
    // then only a rebuild says which description belongs to which filter.
    if (before == static_cast<std::size_t>(GetSize()) + 1 && index >= 0 && static_cast<std::size_t>(index) < before)
        m_infos.erase(m_infos.begin() + index);
    else
        Refresh();
    return true;
}

void CFilterList::Refresh()
{
    FilterInfo* record = FilterInfoCreate();
    m_infos.clear();
    if (!record)
        return;
    const int size = GetSize();
    for (int i = 0; i < size; ++i) {
        if (FilterListGetFilter(m_hList, record, i) == 0)
            continue;
        auto info = std::make_unique<CFilterInfo>();
        info->SetFromDescription(record);
        m_infos.push_back(std::move(info));
    }
    FilterInfoDestroy(record);
}
