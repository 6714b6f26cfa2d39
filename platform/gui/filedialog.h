#pragma once

#include "platform/core/platformapi.h"
#include "platform/core/windowhandle.h"

#include <functional>
#include <optional>
#include <string>

class QString;

namespace platform {

// Options of the open and save dialogs; the values are the Windows ones.
enum : unsigned {
    OFN_OVERWRITEPROMPT = 0x2,
    OFN_HIDEREADONLY = 0x4,
    OFN_PATHMUSTEXIST = 0x800,
    OFN_FILEMUSTEXIST = 0x1000,
};

struct FileDialogRequest {
    bool save = false;             // a save dialog; otherwise an open dialog
    std::string title;             // empty: "Open" or "Save As"
    std::string defaultExtension;  // without the dot; added to a name given without one
    std::string fileName;          // initial file name or path
    std::string filter;            // "Text (*.txt)|*.txt|All files (*.*)|*.*"
    unsigned flags = 0;            // OFN_...
    WindowHandle owner = nullptr;
};

// The chosen path, or nothing when the dialog was cancelled.
using FileDialogHandler = std::function<std::optional<std::string>(const FileDialogRequest&)>;

// Shows an open or save dialog. True with `path` set when the user chose a file; a
// name without an extension gets the default extension.
PLATFORM_API bool RunFileDialog(const FileDialogRequest& request, std::string& path);

PLATFORM_API bool OpenFileDialog(const std::string& defaultExtension, const std::string& fileName,
                                 const std::string& filter, unsigned flags, WindowHandle owner, std::string& path);
PLATFORM_API bool SaveFileDialog(const std::string& defaultExtension, const std::string& fileName,
                                 const std::string& filter, unsigned flags, WindowHandle owner, std::string& path);

// Tests install a responder that records each request and answers it instead of a
// real dialog. Pass an empty function to remove it.
PLATFORM_API void SetFileDialogResponder(FileDialogHandler responder);

// "Text (*.txt)|*.txt|..." as Qt name filters, one per pair.
PLATFORM_API QString QtNameFilters(const std::string& filter);

// `path` with ".ext" added when its file name has no extension.
PLATFORM_API std::string WithDefaultExtension(const std::string& path, const std::string& extension);

}  // namespace platform
