// Opening a document (the user manual) outside a desktop session: the first PDF viewer on
// PATH shows it; without one the caller hears so.

#include "platform/gui/opendocument.h"

#include "testsupport.h"

#include <QElapsedTimer>
#include <QThread>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Sets an environment variable (or removes it) for the scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : m_name(name)
    {
        if (const char* old = std::getenv(name))
            m_old = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv()
    {
        if (m_old)
            setenv(m_name, m_old->c_str(), 1);
        else
            unsetenv(m_name);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

// A stand-in viewer: it writes its name and argument to `log`.
void WriteViewer(const std::string& folder, const std::string& name, const std::string& log)
{
    const std::string path = folder + "/" + name;
    testsupport::WriteFile(path, "#!/bin/sh\necho \"" + name + " $1\" > '" + log + "'\n");
    ::chmod(path.c_str(), 0755);
}

TEST(OpenDocument, OutsideADesktopTheFirstViewerOnThePathShowsThePdf)
{
    const std::string dir = testsupport::ScratchDir();
    const std::string pdf = testsupport::WriteFile(dir + "/Quarvis 2018.pdf", "%PDF-1.4\n%%EOF\n");
    const std::string text = testsupport::WriteFile(dir + "/notes.txt", "plain text\n");
    const ScopedEnv desktop("XDG_CURRENT_DESKTOP", nullptr);
    const ScopedEnv session("DESKTOP_SESSION", nullptr);
    struct Case {
        const char* name;
        std::vector<std::string> viewers;  // on PATH
        std::string file;
        std::string chosen;  // "" : none
    } cases[] = {
        {"no viewer", {}, pdf, ""},
        {"the small one", {"xpdf"}, pdf, "xpdf"},
        {"a desktop's viewer before the small ones", {"xpdf", "mupdf", "evince"}, pdf, "evince"},
        {"not a PDF file", {"xpdf"}, text, ""},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bin = dir + "/bin" + std::to_string(n++);
        fs::create_directories(bin);
        const std::string log = bin + "/opened.txt";
        for (const std::string& v : c.viewers)
            WriteViewer(bin, v, log);
        const ScopedEnv path("PATH", bin.c_str());
        EXPECT_EQ(c.chosen.empty() ? std::string() : bin + "/" + c.chosen, platform::DocumentViewer(c.file));
        EXPECT_EQ(!c.chosen.empty(), platform::OpenDocument(c.file));
        if (c.chosen.empty())
            continue;
        // The viewer runs on its own; it gets the file's whole path, blanks included.
        QElapsedTimer clock;
        clock.start();
        while (!fs::exists(log) && clock.elapsed() < 10000)
            QThread::msleep(20);
        std::string seen;
        while (seen.find('\n') == std::string::npos && clock.elapsed() < 10000) {
            seen = testsupport::ReadFile(log);
            QThread::msleep(20);
        }
        EXPECT_EQ(c.chosen + " " + c.file + "\n", seen);
    }
}

}  // namespace
