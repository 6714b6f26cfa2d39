/*
 * Sends file errors to message boxes, with a caption chosen by kind, through reporters that
 * callers pass or install. ReportScope keeps a stack of reporters in one global pointer; each
 * scope restores the one it covered.
 */
#include "fileerror.h"

#include "messagebox.h"
#include "settings.h"

namespace platform {
namespace {

class BoxReporter : public FileErrorReporter {
public:
    void Report(const FileError& error, Kind kind) override
    {
        switch (kind) {
        case Kind::Error:
            MessageBox(error.message, "Error", MB_OK | MB_ICONERROR);
            break;
        case Kind::Warning:
            MessageBox(error.message, "Warning", MB_OK | MB_ICONWARNING);
            break;
        case Kind::Refusal:
            MessageBox(error.message, Settings::kApplication, MB_OK | MB_ICONWARNING);
            break;
        }
    }
};

// A single global, shared by every thread, so scopes must be opened and closed in strict nesting
// order.
ReportScope* g_innermostScope = nullptr;

}  // namespace

ReportScope::ReportScope(FileErrorReporter& reporter) : m_reporter(&reporter), m_outer(g_innermostScope)
{
    g_innermostScope = this;
}

ReportScope::~ReportScope()
{
    g_innermostScope = m_outer;
}

FileErrorReporter* ReportScope::Current()
{
    return g_innermostScope ? g_innermostScope->m_reporter : nullptr;
}

FileErrorReporter::~FileErrorReporter() = default;

void QuietWarningsReporter::Report(const FileError& error, Kind kind)
{
    if (kind != Kind::Warning)
        m_inner->Report(error, kind);
}

void FileErrorReporter::Error(const std::string& message, const std::string& file, int line)
{
    Report({message, file, line}, Kind::Error);
}

void FileErrorReporter::Warning(const std::string& message, const std::string& file, int line)
{
    Report({message, file, line}, Kind::Warning);
}

void FileErrorReporter::Refusal(const std::string& message)
{
    Report({message, {}, 0}, Kind::Refusal);
}

FileErrorReporter& MessageBoxReporter()
{
    static BoxReporter reporter;
    return reporter;
}

FileErrorReporter& RereadReporter()
{
    // Wraps the same static BoxReporter that MessageBoxReporter returns, so both show identical
    // boxes.
    static QuietWarningsReporter reporter(MessageBoxReporter());
    return reporter;
}

}  // namespace platform
