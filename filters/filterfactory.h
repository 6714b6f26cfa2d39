#pragma once

#include "filter.h"

#include <string>
#include <typeinfo>
#include <vector>

// Makes filters of one class: new ones with default parameters and copies of existing
// ones; knows the class's type id, display name and run-time class name.
class CFilterFactory {
public:
    CFilterFactory() = default;
    CFilterFactory(const CFilterFactory&) = delete;
    CFilterFactory& operator=(const CFilterFactory&) = delete;
    virtual ~CFilterFactory() = default;

    // A copy of `source`, which must be of the factory's class; null when out of memory.
    virtual CFilter* Clone(const CFilter* source) = 0;
    // A new enabled filter with default parameters; null when out of memory.
    virtual CFilter* Create() = 0;

    void Init(int type, const char* className, const char* displayName);
    const char* GetClassName() const { return m_className.c_str(); }
    const char* GetDisplayName() const { return m_displayName.c_str(); }
    int GetType() const { return m_type; }

private:
    std::string m_className;
    std::string m_displayName;
    int m_type = 0;
};

template <typename T>
class CFilterFactoryTemplate : public CFilterFactory {
public:
    CFilterFactoryTemplate()
    {
        const T prototype;
        Init(prototype.GetType(), typeid(T).name(), prototype.GetName());
    }
    CFilter* Clone(const CFilter* source) override
    {
        return new (std::nothrow) T(static_cast<const T&>(*source));
    }
    CFilter* Create() override { return new (std::nothrow) T(); }
};

// The registry: one factory per filter class, in the order the Filter Manager shows
// them. Built when the library loads and never changed afterwards.
const std::vector<CFilterFactory*>& FilterFactories();

// The run-time class name the registry knows a filter object by.
inline const char* RuntimeClassName(const CFilter& filter)
{
    return typeid(filter).name();
}
