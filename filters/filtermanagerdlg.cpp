#include "filtermanagerdlg.h"

bool RunFilterManagerDialog(platform::WindowHandle, CFilterManager&, void*, bool, const MeasureInfo*)
{
    // The dialog is not built yet: editing a list is always cancelled.
    return false;
}
