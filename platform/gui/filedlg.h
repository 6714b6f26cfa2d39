#pragma once

#include "platform/core/platformapi.h"
#include "platform/core/windowhandle.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QString;

namespace platform {

// Options of the open and save dialogs; the values are the Windows ones.
enum : unsigned {
    OFN_OVERWRITEPROMPT = 0x2,
    OFN_HIDEREADONLY = 0x4,
    OFN_ALLOWMULTISELECT = 0x200,
    OFN_PATHMUSTEXIST = 0x800,
    OFN_FILEMUSTEXIST = 0x1000,
};

struct FileDialogRequest {
    bool save = false;             // a save dialog; otherwise an open dialog
    bool folder = false;           // a folder chooser (CDirDialog); `fileName` is the folder shown first
    std::string title;             // empty: "Open" or "Save As"
    std::string defaultExtension;  // without the dot; added to a name given without one
    std::string fileName;          // initial file name or path
    std::string initialFolder;     // folder shown first when `fileName` names none
    std::string rootFolder;        // folder chooser: where browsing starts; empty for any
    std::string filter;            // "Text (*.txt)|*.txt|All files (*.*)|*.*"
    unsigned flags = 0;            // OFN_...
    WindowHandle owner = nullptr;
};

// What a dialog answered: the chosen paths (several only with OFN_ALLOWMULTISELECT),
// none when it was cancelled. A responder may answer with one optional path.
struct PLATFORM_API FileDialogAnswer {
    FileDialogAnswer() = default;
    FileDialogAnswer(std::nullopt_t) {}
    FileDialogAnswer(const std::optional<std::string>& path);
    FileDialogAnswer(std::vector<std::string> chosen) : paths(std::move(chosen)) {}

    std::vector<std::string> paths;
};

using FileDialogHandler = std::function<FileDialogAnswer(const FileDialogRequest&)>;

// Shows an open or save dialog. True with `path` set when the user chose a file; a
// name without an extension gets the default extension.
PLATFORM_API bool RunFileDialog(const FileDialogRequest& request, std::string& path);
// The same for an open dialog with OFN_ALLOWMULTISELECT: every chosen path, in the
// dialog's order, each with the default extension when it has none.
PLATFORM_API bool RunFileDialog(const FileDialogRequest& request, std::vector<std::string>& paths);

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
