#pragma once

#include "filters/tracefx.h"

#include <string>
#include <type_traits>
#include <utility>
#include <vector>

// The value of a choice-list parameter: the texts of the choices in order and the
// index of the chosen one.
struct paramSET {
    std::vector<std::string> m_choices;
    int m_selected = 0;
};

// Callbacks of choice-list properties: read a filter's choices, and store a new choice
// in the filter through the set's selection pointer.
paramSET ParamSetGetChoices(const FilterChoiceSet* set);
void ParamSetSetSelection(FilterChoiceSet* set, const paramSET* value);

// What all properties of a filter description share, so that one list can own them.
class CPropertyBase {
public:
    CPropertyBase(std::string label, int kind, int flag)
        : m_label(std::move(label)), m_kind(kind), m_flag(flag)
    {
    }
    CPropertyBase(const CPropertyBase&) = delete;
    CPropertyBase& operator=(const CPropertyBase&) = delete;
    virtual ~CPropertyBase() = default;

    std::string m_label;
    int m_kind;  // a FilterParamKind
    int m_flag;
};

// How a property of value type T reaches the library: what its getter and setter are
// called with, and their types.
template <typename T>
struct PropertyCalls;

template <>
struct PropertyCalls<int> {
    using Context = CFilter*;
    using Getter = FilterIntGetter;
    using Setter = FilterSetter;
};

template <>
struct PropertyCalls<float> {
    using Context = CFilter*;
    using Getter = FilterFloatGetter;
    using Setter = FilterSetter;
};

// No filter of the library produces text; a value pointer is read as a C string.
template <>
struct PropertyCalls<std::string> {
    using Context = CFilter*;
    using Getter = FilterGetter;
    using Setter = FilterSetter;
};

template <>
struct PropertyCalls<paramSET> {
    using Context = FilterChoiceSet*;
    using Getter = paramSET (*)(const FilterChoiceSet*);
    using Setter = void (*)(FilterChoiceSet*, const paramSET*);
};

// One parameter of a filter in the library, reached through the value's address or the
// filter's getter and setter. The pointers are valid only while the filter stays in its
// list; the owning description is rebuilt after every change of the list.
template <typename T>
class CBaseProperty : public CPropertyBase {
public:
    using Context = typename PropertyCalls<T>::Context;
    using Getter = typename PropertyCalls<T>::Getter;
    using Setter = typename PropertyCalls<T>::Setter;

    CBaseProperty(std::string label, int kind, int flag, void* pValue, Context context, Getter getter, Setter setter)
        : CPropertyBase(std::move(label), kind, flag),
          m_pValue(pValue),
          m_context(context),
          m_getter(getter),
          m_setter(setter)
    {
    }

    // The current value: from the value's address, else from the getter.
    T GetValue() const;
    // Through the setter, which checks the value (the library warns about a value out of
    // range and keeps the old one); without a setter straight to the value's address.
    void SetValue(const T& value);

    void* m_pValue;
    Context m_context;
    Getter m_getter;
    Setter m_setter;
};

template <typename T>
T CBaseProperty<T>::GetValue() const
{
    if constexpr (std::is_same_v<T, paramSET>) {
        return m_getter ? m_getter(m_context) : paramSET();
    } else if constexpr (std::is_same_v<T, std::string>) {
        return m_pValue ? std::string(static_cast<const char*>(m_pValue)) : std::string();
    } else {
        if (m_pValue)
            return *static_cast<const T*>(m_pValue);
        return m_getter && m_context ? m_getter(m_context) : T();
    }
}

template <typename T>
void CBaseProperty<T>::SetValue(const T& value)
{
    if constexpr (std::is_same_v<T, paramSET>) {
        if (m_setter)
            m_setter(m_context, &value);
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (m_setter && m_context)
            m_setter(m_context, value.c_str());
    } else {
        if (m_setter && m_context)
            m_setter(m_context, &value);
        else if (m_pValue)
            *static_cast<T*>(m_pValue) = value;
    }
}
