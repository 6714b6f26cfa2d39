#include "baseproperty.h"

paramSET ParamSetGetChoices(const FilterChoiceSet* set)
{
    paramSET value;
    if (!set)
        return value;
    if (set->names)
        for (int i = 0; i < set->count; ++i)
            value.m_choices.emplace_back(set->names[i] ? set->names[i] : "");
    if (set->selected)
        value.m_selected = *set->selected;
    return value;
}

// A choice outside the set would index past the filter's own table: it is not stored.
void ParamSetSetSelection(FilterChoiceSet* set, const paramSET* value)
{
    if (set && set->selected && value && value->m_selected >= 0 && value->m_selected < set->count)
        *set->selected = value->m_selected;
}
