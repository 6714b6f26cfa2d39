#pragma once

#include "platform/core/platformapi.h"
#include "platform/core/windowhandle.h"

#include <string>

namespace platform {

// Chooses a folder with the system's folder dialog. Goes through the file dialog
// responder like every other file dialog, so tests answer it the same way (the request
// has `folder` set).
class PLATFORM_API CDirDialog {
public:
    CDirDialog() = default;
    virtual ~CDirDialog() = default;

    // TRUE with m_strFolder set when the user chose a folder. FALSE for Cancel, and
    // when a root folder is set that does not exist.
    int DoBrowse(WindowHandle parent);

    std::string m_strFolder;       // the chosen folder
    std::string m_strRootFolder;   // where browsing starts; empty for anywhere
    std::string m_strStartFolder;  // the folder selected when the dialog opens
    std::string m_strCaption;      // empty: "Open"
    int m_nImage = 0;              // kept for callers that show the folder's icon; always 0 here
};

}  // namespace platform
