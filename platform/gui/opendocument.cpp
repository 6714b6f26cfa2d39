#include "opendocument.h"

#include <QByteArray>
#include <QDesktopServices>
#include <QFile>
#include <QUrl>

#include <utility>

namespace platform {
namespace {

OpenDocumentHandler& Responder()
{
    static OpenDocumentHandler responder;
    return responder;
}

}  // namespace

bool OpenDocument(const std::string& path)
{
    if (Responder())
        return Responder()(path);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFile::decodeName(QByteArray::fromStdString(path))));
}

void SetOpenDocumentResponder(OpenDocumentHandler responder)
{
    Responder() = std::move(responder);
}

}  // namespace platform
