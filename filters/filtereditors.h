#pragma once

#include "platform/core/windowhandle.h"
#include "tracefx.h"

class CFilter;
class CFilterManager;

// The settings dialog of one filter: true when the user confirmed it. It edits the filter
// over the preview block the list has set (g_previewIn, g_previewInfo).
using FilterEditFunction = bool (*)(CFilter& filter, platform::WindowHandle parent);
// The Filter Manager over `list`, a working copy of the edited list, previewing `data`
// (32-bit when data32): true after OK, with `list` holding the result.
using FilterListEditFunction = bool (*)(CFilterManager& list, platform::WindowHandle parent, void* data,
                                        bool data32, const MeasureInfo* info);

// The engine knows no dialog: it reaches the editors through this table, which the
// library's dialog part fills when the library loads. Each editor runs through
// platform::RunModal, so a test can answer it without a dialog.
void SetFilterEditFunction(int type, FilterEditFunction edit);
void SetFilterListEditFunction(FilterListEditFunction edit);

// The editor of filters of `type`; null when there is none.
FilterEditFunction FindFilterEditFunction(int type);

// The filter's settings editor, run as a modal; false for Cancel and without an editor.
bool RunFilterEditor(FilterEditFunction edit, CFilter& filter, platform::WindowHandle parent);
// The Filter Manager over `list`; false for Cancel and without one (a program without a
// GUI cannot show it).
bool RunFilterListEditor(CFilterManager& list, platform::WindowHandle parent, void* data, bool data32,
                         const MeasureInfo* info);
