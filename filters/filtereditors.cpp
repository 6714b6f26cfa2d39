/*
 * Keeps the table that maps filter type ids to settings editors, plus the single Filter Manager
 * editor, and runs them as modals. The dialog side registers through the Set functions. The engine
 * looks an editor up and runs it through RunFilterEditor or RunFilterListEditor. Both go through
 * platform::RunModal, with the editor's bool mapped to IDOK or IDCANCEL.
 */
#include "filtereditors.h"

#include "filter.h"
#include "platform/core/messagebox.h"
#include "platform/core/modalresponder.h"

#include <map>

namespace {

struct EditorTable {
    std::map<int, FilterEditFunction> filters;
    FilterListEditFunction list = nullptr;
};

// Built on first use: the dialog part fills it from its own static initialisers, whose
// order against this file's is not defined.
EditorTable& Editors()
{
    static EditorTable table;
    return table;
}

int ModalResult(bool confirmed)
{
    return confirmed ? platform::IDOK : platform::IDCANCEL;
}

}  // namespace

void SetFilterEditFunction(int type, FilterEditFunction edit)
{
    // A second registration for the same type replaces the first.
    Editors().filters[type] = edit;
}

void SetFilterListEditFunction(FilterListEditFunction edit)
{
    Editors().list = edit;
}

FilterEditFunction FindFilterEditFunction(int type)
{
    const auto found = Editors().filters.find(type);
    return found == Editors().filters.end() ? nullptr : found->second;
}

bool RunFilterEditor(FilterEditFunction edit, CFilter& filter, platform::WindowHandle parent)
{
    const platform::ModalRequest request{std::string(filter.GetName()) + " filter settings", parent};
    // A null editor counts as cancelled, so the modal answers IDCANCEL and the result is false.
    return platform::RunModal(request, [&] { return ModalResult(edit && edit(filter, parent)); }) ==
           platform::IDOK;
}

bool RunFilterListEditor(CFilterManager& list, platform::WindowHandle parent, void* data, bool data32,
                         const MeasureInfo* info)
{
    const FilterListEditFunction edit = Editors().list;
    return platform::RunModal({"Filter Manager", parent}, [&] {
               return ModalResult(edit && edit(list, parent, data, data32, info));
           }) == platform::IDOK;
}
