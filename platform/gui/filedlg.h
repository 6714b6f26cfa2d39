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

// Why a file chosen to be written may not be used (the text of a warning box), or
// nothing when it may.
using FileRefusal = std::function<std::string(const std::string& path)>;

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
    // A save dialog's check of the chosen file: a file it refuses is told in a warning
    // box, and the dialog comes back with that name for the user to choose another.
    FileRefusal refuse;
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
// name without an extension gets the default extension. A file the request refuses is
// never the result: the dialog comes back until another is chosen or it is cancelled.
PLATFORM_API bool RunFileDialog(const FileDialogRequest& request, std::string& path);
// The same for an open dialog with OFN_ALLOWMULTISELECT: every chosen path, in the
// dialog's order, each with the default extension when it has none.
PLATFORM_API bool RunFileDialog(const FileDialogRequest& request, std::vector<std::string>& paths);

PLATFORM_API bool OpenFileDialog(const std::string& defaultExtension, const std::string& fileName,
                                 const std::string& filter, unsigned flags, WindowHandle owner, std::string& path);
PLATFORM_API bool SaveFileDialog(const std::string& defaultExtension, const std::string& fileName,
                                 const std::string& filter, unsigned flags, WindowHandle owner, std::string& path,
                                 const FileRefusal& refuse = {});

// Tests install a responder that records each request and answers it instead of a
// real dialog. Pass an empty function to remove it.
PLATFORM_API void SetFileDialogResponder(FileDialogHandler responder);

// "Text (*.txt)|*.txt|..." as Qt name filters, one per pair.
PLATFORM_API QString QtNameFilters(const std::string& filter);

// The Qt name filter (as QtNameFilters writes it) of the first pair whose patterns take
// "*.<extension>", compared without case; empty when none does. An open or save dialog
// shows that filter first, so that the files of its default extension are listed.
PLATFORM_API QString NameFilterOfExtension(const std::string& filter, const std::string& extension);

// `path` with ".ext" added when its file name has no extension.
PLATFORM_API std::string WithDefaultExtension(const std::string& path, const std::string& extension);

}  // namespace platform
