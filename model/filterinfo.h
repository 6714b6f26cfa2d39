#pragma once

#include "baseproperty.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

// The program's description of one filter of a list: its name, then "Enabled" and one
// typed property per parameter, in the library's order.
class CFilterInfo {
public:
    CFilterInfo() = default;
    CFilterInfo(const CFilterInfo&) = delete;
    CFilterInfo& operator=(const CFilterInfo&) = delete;
    virtual ~CFilterInfo() = default;

    void ClearProperties();
    // Rebuilds name and properties from a record filled by FilterListGetFilter. A
    // parameter of a kind the program does not know adds no property.
    void SetFromDescription(const FilterInfo* info);

    // Property `index` when it holds values of type T, else null.
    template <typename T>
    CBaseProperty<T>* GetProperty(std::size_t index) const
    {
        return index < m_properties.size() ? dynamic_cast<CBaseProperty<T>*>(m_properties[index].get()) : nullptr;
    }

    std::string m_name;
    std::vector<std::unique_ptr<CPropertyBase>> m_properties;
};
