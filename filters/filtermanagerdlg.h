#pragma once

#include "platform/core/windowhandle.h"
#include "tracefx.h"

class CFilterManager;

// Runs the Filter Manager dialog modally on `working`, a copy of the edited list; the
// data block is 32-bit when data32 is set. True after OK, with `working` holding the
// result. Declared apart from the dialog so that the filter engine needs no Qt Widgets.
bool RunFilterManagerDialog(platform::WindowHandle parent, CFilterManager& working, void* data, bool data32,
                            const MeasureInfo* info);
