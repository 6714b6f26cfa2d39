/*
 * Asks for a folder through RunFileDialog, after checking that a given root folder is an existing
 * directory, and keeps the chosen path.
 */
#include "dirdlg.h"

#include "filedlg.h"

#include <QFile>
#include <QFileInfo>

namespace platform {

int CDirDialog::DoBrowse(WindowHandle parent)
{
    // A root folder that is not a directory fails before any dialog shows.
    if (!m_strRootFolder.empty() && !QFileInfo(QFile::decodeName(QByteArray::fromStdString(m_strRootFolder))).isDir())
        return 0;
    FileDialogRequest request;
    request.folder = true;
    request.title = m_strCaption.empty() ? std::string("Open") : m_strCaption;
    request.fileName = m_strStartFolder;
    request.rootFolder = m_strRootFolder;
    request.owner = parent;
    std::string folder;
    if (!RunFileDialog(request, folder))
        return 0;
    m_strFolder = folder;
    m_nImage = 0;
    return 1;
}

}  // namespace platform
