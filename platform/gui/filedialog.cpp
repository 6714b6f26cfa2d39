/*
 * Turns open and save requests into either a call to an installed responder or a modal
 * QFileDialog, and hands back one path. The responder lives in a function-local static that
 * SetFileDialogResponder replaces and RunFileDialog consults on every call. Windows-style
 * "description|patterns|..." filters are rewritten as Qt name filters, and an answer without an
 * extension receives the request's default one. OpenFileDialog and SaveFileDialog only fill a
 * request and differ in the save flag.
 */
#include "filedialog.h"

#include "guimessagebox.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QStringList>

#include <utility>

namespace platform {
namespace {

FileDialogHandler& Responder()
{
    static FileDialogHandler responder;
    return responder;
}

std::optional<std::string> ShowQtFileDialog(const FileDialogRequest& request)
{
    // Widgets need a QApplication; without one the dialog counts as cancelled.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return std::nullopt;
    QString title = DecodeText(request.title);
    if (title.isEmpty())
        title = request.save ? QStringLiteral("Save As") : QStringLiteral("Open");
    QFileDialog dialog(WidgetFromHandle(request.owner), title);
    dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode((request.flags & OFN_FILEMUSTEXIST) ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    // Qt asks before overwriting by default, so the question stays only for a save dialog with
    // OFN_OVERWRITEPROMPT.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !(request.save && (request.flags & OFN_OVERWRITEPROMPT)));
    dialog.setNameFilters(QtNameFilters(request.filter).split(QStringLiteral(";;"), Qt::SkipEmptyParts));
    dialog.setDefaultSuffix(QString::fromStdString(request.defaultExtension));
    if (!request.fileName.empty())
        dialog.selectFile(QFile::decodeName(QByteArray::fromStdString(request.fileName)));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    // Back to local file-name bytes, copied by size so no zero byte cuts the path short.
    const QByteArray bytes = QFile::encodeName(dialog.selectedFiles().front());
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

}  // namespace

QString QtNameFilters(const std::string& filter)
{
    const QStringList parts = QString::fromStdString(filter).split(QLatin1Char('|'));
    QStringList filters;
    // Pairs are read two parts at a time; an odd last part has no patterns and is dropped. "Text
    // (*.txt)|*.txt|All (*.*)|*.*" gives "Text (*.txt);;All (*.*)".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i].trimmed();
        // "*.c;*.h" becomes "*.c *.h", the separator Qt expects.
        const QString patterns = parts[i + 1].trimmed().replace(QLatin1Char(';'), QLatin1Char(' '));
        if (description.isEmpty() && patterns.isEmpty())
            break;  // the "||" that ends a Windows filter string
        // Qt reads the patterns from the last parentheses, so those must be the real ones.
        const qsizetype open = description.lastIndexOf(QLatin1Char('('));
        if (open >= 0 && description.endsWith(QLatin1Char(')')))
            description = description.left(open).trimmed();
        filters << QStringLiteral("%1 (%2)").arg(description, patterns);
    }
    return filters.join(QStringLiteral(";;"));
}

std::string WithDefaultExtension(const std::string& path, const std::string& extension)
{
    if (extension.empty() || path.empty())
        return path;
    const std::size_t slash = path.find_last_of("/\\");
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    // Any dot in the name part counts as an extension: "a/b" with "txt" gives "a/b.txt", "a/.cfg"
    // stays, and a path ending in a slash stays.
    if (nameStart == path.size() || path.find('.', nameStart) != std::string::npos)
        return path;
    return path + "." + extension;
}

bool RunFileDialog(const FileDialogRequest& request, std::string& path)
{
    const std::optional<std::string> answer =
        Responder() ? Responder()(request) : ShowQtFileDialog(request);
    // An empty path from a responder is treated like a cancel.
    if (!answer || answer->empty())
        return false;
    path = WithDefaultExtension(*answer, request.defaultExtension);
    return true;
}

bool OpenFileDialog(const std::string& defaultExtension, const std::string& fileName, const std::string& filter,
                    unsigned flags, WindowHandle owner, std::string& path)
{
    FileDialogRequest request;
    request.save = false;
    request.defaultExtension = defaultExtension;
    request.fileName = fileName;
    request.filter = filter;
    request.flags = flags;
    request.owner = owner;
    return RunFileDialog(request, path);
}

bool SaveFileDialog(const std::string& defaultExtension, const std::string& fileName, const std::string& filter,
                    unsigned flags, WindowHandle owner, std::string& path)
{
    FileDialogRequest request;
    request.save = true;
    request.defaultExtension = defaultExtension;
    request.fileName = fileName;
    request.filter = filter;
    request.flags = flags;
    request.owner = owner;
    return RunFileDialog(request, path);
}

void SetFileDialogResponder(FileDialogHandler responder)
{
    // Assigning an empty function makes Responder() test false, so real dialogs come back.
    Responder() = std::move(responder);
}

}  // namespace platform
