/*
 * Runs open, save and folder dialogs, either by asking an installed responder or by showing a
 * modal QFileDialog, and turns the answer into one path or a list. Ask picks between the two for
 * every request; RunFileDialog loops on it while the request's refusal check rejects the chosen
 * name, warning and offering that name again. In a real save dialog the same check also runs
 * inside RefusingFileDialog::accept, so a refused name keeps the dialog open. Filter strings
 * become Qt name filters, with the one holding the default extension selected first.
 */
#include "filedlg.h"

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

QString DecodePath(const std::string& path)
{
    return QFile::decodeName(QByteArray::fromStdString(path));
}

// Copied by size so a zero byte in the encoded name does not cut it short.
std::string EncodePath(const QString& path)
{
    const QByteArray bytes = QFile::encodeName(path);
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// A save dialog that refuses a file before it asks whether to replace it: the refusal
// is told over the dialog, which stays open for another name.
class RefusingFileDialog : public QFileDialog {
public:
    RefusingFileDialog(QWidget* parent, const QString& title, const FileDialogRequest& request)
        : QFileDialog(parent, title), m_request(request)
    {
    }

    // Checks the name with the default extension added, the same path RunFileDialog will return; a
    // refusal returns before QFileDialog::accept, so the dialog stays open.
    void accept() override
    {
        const QStringList chosen = selectedFiles();
        // Only save dialogs with a check are stopped; other dialogs accept at once.
        if (m_request.refuse && m_request.save && !chosen.isEmpty()) {
            const std::string why =
                m_request.refuse(WithDefaultExtension(EncodePath(chosen.front()), m_request.defaultExtension));
            if (!why.empty()) {
                MessageBox(why, "Warning", MB_OK | MB_ICONWARNING, HandleFromWidget(this));
                return;
            }
        }
        QFileDialog::accept();
    }

private:
    // Refers to the caller's request, which outlives the dialog because the dialog is a local of
    // ShowQtFileDialog.
    const FileDialogRequest& m_request;
};

FileDialogAnswer ShowQtFileDialog(const FileDialogRequest& request)
{
    // Without a QApplication no widget can be shown; the empty answer reads as cancelled.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return {};
    QString title = DecodeText(request.title);
    if (title.isEmpty())
        title = request.save ? QStringLiteral("Save As") : QStringLiteral("Open");
    RefusingFileDialog dialog(WidgetFromHandle(request.owner), title, request);
    if (request.folder) {
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly, true);
        // fileName, when given, is the folder shown first; otherwise rootFolder.
        const std::string& first = request.fileName.empty() ? request.rootFolder : request.fileName;
        if (!first.empty())
            dialog.setDirectory(DecodePath(first));
    } else {
        dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        QFileDialog::FileMode mode = (request.flags & OFN_FILEMUSTEXIST) ? QFileDialog::ExistingFile : QFileDialog::AnyFile;
        // Several files only in an open dialog; a save dialog ignores OFN_ALLOWMULTISELECT.
        if (!request.save && (request.flags & OFN_ALLOWMULTISELECT))
            mode = QFileDialog::ExistingFiles;
        dialog.setFileMode(mode);
        dialog.setOption(QFileDialog::DontConfirmOverwrite, !(request.save && (request.flags & OFN_OVERWRITEPROMPT)));
        dialog.setNameFilters(QtNameFilters(request.filter).split(QStringLiteral(";;"), Qt::SkipEmptyParts));
        dialog.setDefaultSuffix(QString::fromStdString(request.defaultExtension));
        // With "Text (*.txt)|*.txt|All (*.*)|*.*" and extension "txt", "Text (*.txt)" is selected;
        // no match selects nothing here.
        const QString initialFilter = NameFilterOfExtension(request.filter, request.defaultExtension);
        if (!initialFilter.isEmpty())
            dialog.selectNameFilter(initialFilter);
        // Set before selectFile, so a fileName that names a folder of its own is applied after
        // initialFolder.
        if (!request.initialFolder.empty())
            dialog.setDirectory(DecodePath(request.initialFolder));
        if (!request.fileName.empty())
            dialog.selectFile(DecodePath(request.fileName));
    }
    if (dialog.exec() != QDialog::Accepted)
        return {};
    // Every selected file is returned; RunFileDialog's single-path form uses the first.
    std::vector<std::string> paths;
    for (const QString& file : dialog.selectedFiles())
        paths.push_back(EncodePath(file));
    return FileDialogAnswer(std::move(paths));
}

FileDialogAnswer Ask(const FileDialogRequest& request)
{
    // A responder, when installed, answers instead of any real dialog.
    return Responder() ? Responder()(request) : ShowQtFileDialog(request);
}

}  // namespace

QString QtNameFilters(const std::string& filter)
{
    const QStringList parts = QString::fromStdString(filter).split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i].trimmed();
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

QString NameFilterOfExtension(const std::string& filter, const std::string& extension)
{
    if (extension.empty())
        return {};
    const QString wanted = QStringLiteral("*.") + QString::fromStdString(extension);
    // Each entry comes from QtNameFilters, so it ends with "(patterns)"; the text inside the last
    // parentheses is split on spaces, so "Text (*.txt)" yields "*.txt", matching extension "TXT"
    // too.
    for (const QString& nameFilter : QtNameFilters(filter).split(QStringLiteral(";;"), Qt::SkipEmptyParts)) {
        const qsizetype open = nameFilter.lastIndexOf(QLatin1Char('('));
        const QString patterns = nameFilter.mid(open + 1).chopped(1);
        for (const QString& pattern : patterns.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            if (pattern.compare(wanted, Qt::CaseInsensitive) == 0)
                return nameFilter;
    }
    return {};
}

std::string WithDefaultExtension(const std::string& path, const std::string& extension)
{
    if (extension.empty() || path.empty())
        return path;
    const std::size_t slash = path.find_last_of("/\\");
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    if (nameStart == path.size() || path.find('.', nameStart) != std::string::npos)
        return path;
    return path + "." + extension;
}

// A disengaged optional makes an answer with no paths, which callers read as cancelled.
FileDialogAnswer::FileDialogAnswer(const std::optional<std::string>& path)
{
    if (path)
        paths.push_back(*path);
}

bool RunFileDialog(const FileDialogRequest& request, std::string& path)
{
    // A copy, so each round can change the name offered while refuse, folder and defaultExtension
    // are read from the original.
    FileDialogRequest again = request;
    for (;;) {
        const FileDialogAnswer answer = Ask(again);
        if (answer.paths.empty() || answer.paths.front().empty())
            return false;
        const std::string chosen =
            request.folder ? answer.paths.front() : WithDefaultExtension(answer.paths.front(), request.defaultExtension);
        // Checked here as well because a responder's answer never passes
        // RefusingFileDialog::accept; for a real save dialog this repeats the check made there.
        const std::string why = request.refuse ? request.refuse(chosen) : std::string();
        if (why.empty()) {
            path = chosen;
            return true;
        }
        // As with a name the dialog itself refuses: told, then offered again to be changed.
        MessageBox(why, "Warning", MB_OK | MB_ICONWARNING, request.owner);
        // E.g. refuse returns text for "out.txt": the warning shows, then Ask runs again with
        // "out.txt" as fileName; only a cancel or an accepted name ends the loop.
        again.fileName = chosen;
    }
}

bool RunFileDialog(const FileDialogRequest& request, std::vector<std::string>& paths)
{
    // No refusal check here; empty entries are skipped, and `paths` is left as it was when none
    // remain.
    const FileDialogAnswer answer = Ask(request);
    std::vector<std::string> chosen;
    for (const std::string& path : answer.paths)
        if (!path.empty())
            chosen.push_back(WithDefaultExtension(path, request.defaultExtension));
    if (chosen.empty())
        return false;
    paths = std::move(chosen);
    return true;
}

namespace {

// Builds the request shared by OpenFileDialog and SaveFileDialog; open dialogs pass no refusal.
bool RunOneFileDialog(bool save, const std::string& defaultExtension, const std::string& fileName,
                      const std::string& filter, unsigned flags, WindowHandle owner, std::string& path,
                      const FileRefusal& refuse = {})
{
    FileDialogRequest request;
    request.refuse = refuse;
    request.save = save;
    request.defaultExtension = defaultExtension;
    request.fileName = fileName;
    request.filter = filter;
    request.flags = flags;
    request.owner = owner;
    return RunFileDialog(request, path);
}

}  // namespace

bool OpenFileDialog(const std::string& defaultExtension, const std::string& fileName, const std::string& filter,
                    unsigned flags, WindowHandle owner, std::string& path)
{
    return RunOneFileDialog(false, defaultExtension, fileName, filter, flags, owner, path);
}

bool SaveFileDialog(const std::string& defaultExtension, const std::string& fileName, const std::string& filter,
                    unsigned flags, WindowHandle owner, std::string& path, const FileRefusal& refuse)
{
    return RunOneFileDialog(true, defaultExtension, fileName, filter, flags, owner, path, refuse);
}

void SetFileDialogResponder(FileDialogHandler responder)
{
    // An empty function turns the real dialogs back on.
    Responder() = std::move(responder);
}

}  // namespace platform
