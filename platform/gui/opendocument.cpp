#include "opendocument.h"

#include <QByteArray>
#include <QDesktopServices>
#include <QFile>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include <cstdlib>
#include <utility>

namespace platform {
namespace {

OpenDocumentHandler& Responder()
{
    static OpenDocumentHandler responder;
    return responder;
}

QString FromBytes(const std::string& path)
{
    return QFile::decodeName(QByteArray::fromStdString(path));
}

// A desktop session names itself; its launcher then knows the user's viewers.
bool InDesktopSession()
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    for (const char* name : {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION"}) {
        const char* value = std::getenv(name);
        if (value && *value)
            return true;
    }
    return false;
#else
    return true;
#endif
}

}  // namespace

std::string DocumentViewer(const std::string& path)
{
    // Viewers of the program's documents (its manual is a PDF file), the desktops' own
    // first, the small ones that come without a desktop last.
    static const char* const kPdfViewers[] = {"evince", "okular", "atril", "xreader", "qpdfview",
                                              "zathura", "mupdf", "xpdf"};
    const QMimeType type = QMimeDatabase().mimeTypeForFile(FromBytes(path));
    if (!type.inherits(QStringLiteral("application/pdf")))
        return {};
    for (const char* viewer : kPdfViewers) {
        const QString program = QStandardPaths::findExecutable(QString::fromLatin1(viewer));
        if (!program.isEmpty())
            return QFile::encodeName(program).toStdString();
    }
    return {};
}

bool OpenDocument(const std::string& path)
{
    if (Responder())
        return Responder()(path);
    const QString file = FromBytes(path);
    if (InDesktopSession())
        return QDesktopServices::openUrl(QUrl::fromLocalFile(file));
    const std::string viewer = DocumentViewer(path);
    return !viewer.empty() && QProcess::startDetached(FromBytes(viewer), {file});
}

void SetOpenDocumentResponder(OpenDocumentHandler responder)
{
    Responder() = std::move(responder);
}

}  // namespace platform
