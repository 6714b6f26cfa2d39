/*
 * Turns a library record of one filter into the program's description: the name, an "Enabled"
 * property, then one property per parameter, typed by the parameter's kind. Each property keeps
 * pointers into the record's filter, so the description is only good while that filter stays in
 * its list.
 */
#include "filterinfo.h"

void CFilterInfo::ClearProperties()
{
    m_properties.clear();
}

void CFilterInfo::SetFromDescription(const FilterInfo* info)
{
    m_name = info && info->name ? info->name : "";
    // Cleared even for a null record, so no property of an earlier filter is left behind.
    ClearProperties();
    if (!info)
        return;
    // No getter or setter, so "Enabled" is read and written through info->enabled alone.
    m_properties.push_back(
        std::make_unique<CBaseProperty<int>>("Enabled", FILTER_PARAM_FLAG, 1, info->enabled, nullptr, nullptr, nullptr));
    if (!info->params)
        return;
    for (int k = 0; k < info->count; ++k) {
        const FilterParam& param = info->params[k];
        std::string label = param.label ? param.label : "";
        switch (param.kind) {
        case FILTER_PARAM_TEXT:
            m_properties.push_back(std::make_unique<CBaseProperty<std::string>>(
                std::move(label), param.kind, 1, param.value, param.owner, param.getter, param.setter));
            break;
        case FILTER_PARAM_INT:
        case FILTER_PARAM_FLAG:
            // The record keeps one getter type for every kind; it is cast to the one that returns
            // this property's value type.
            m_properties.push_back(std::make_unique<CBaseProperty<int>>(
                std::move(label), param.kind, 1, param.value, param.owner,
                reinterpret_cast<FilterIntGetter>(param.getter), param.setter));
            break;
        case FILTER_PARAM_FLOAT:
            m_properties.push_back(std::make_unique<CBaseProperty<float>>(
                std::move(label), param.kind, 1, param.value, param.owner,
                reinterpret_cast<FilterFloatGetter>(param.getter), param.setter));
            break;
        case FILTER_PARAM_CHOICE:
            // The value address is the filter's choice set, used as the context of the two choice
            // callbacks.
            m_properties.push_back(std::make_unique<CBaseProperty<paramSET>>(
                std::move(label), param.kind, 1, nullptr, static_cast<FilterChoiceSet*>(param.value),
                &ParamSetGetChoices, &ParamSetSetSelection));
            break;
        default:
            break;
        }
    }
}
