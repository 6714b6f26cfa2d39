#pragma once

// The program in a process of its own, ended from outside as the desktop ends it: a test
// runs its own test program once more as the program (ProgramProcess), with a project
// open, sends it signals or destroys its window, answers its message boxes through the
// files of a folder they share, and reads what the program left on disk.
//
// The folder holds "Site.qvx" with the profile LINE01 and its marker file, and these
// files of the program: "ready" once its message loop runs (with the mode's dialog up),
// "window" (its main window's id), "boxes" (the text of every box shown, a line each),
// "stderr", and its settings under "settings". The test writes "close-dialog" to close
// the mode's dialog (the Project Manager with its OK).

#include "app/document/quarvisdoc.h"
#include "app/project/projmngr.h"
#include "platform/core/tempfiles.h"

#include "appfixtures.h"
#include "childprocess.h"
#include "testsupport.h"

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QGuiApplication>
#include <QSettings>
#include <QTest>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>

namespace programprocess {

// The folder, the mode and the answers of the program's boxes, in its environment. The
// mode's words: "unsaved" (a marker is added and not saved), "dialog" (a modal dialog is
// up while the program waits for the end), "manager" (the Project Manager is up on the
// project), "baseline" (a baseline is added in it), "hold" (a box stays up, unanswered,
// as with a person who is away).
inline constexpr char kDir[] = "QUARVIS_TEST_PROGRAM_DIR";
inline constexpr char kMode[] = "QUARVIS_TEST_PROGRAM_MODE";
inline constexpr char kAnswers[] = "QUARVIS_TEST_PROGRAM_ANSWERS";

// The marker file as the folder starts, and the line of the marker the program adds.
inline constexpr char kSavedMarkers[] = "HEADER VERSION:100\r\n1\t2\t0\tfirst\r\n";
inline constexpr char kAddedMarker[] = "2\t1\t3\t\r\n";

inline bool Exists(const std::string& path)
{
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

// What the program says on standard error when it ends with changes unsaved.
inline std::string UnsavedNote(const std::string& why, const std::string& project)
{
    return "Quarvis: " + why + "; the unsaved changes to the project " + project + " are not saved.";
}

// The lines of `errors` the program wrote in its own name (Qt's platform adds notes of its
// own).
inline std::vector<std::string> Notes(const std::string& errors)
{
    std::vector<std::string> notes;
    std::istringstream lines(errors);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("Quarvis: ", 0) == 0)
            notes.push_back(line);
    return notes;
}

// Runs as the program when the environment names a folder; skipped otherwise.
class ProgramProcess : public appfixtures::ProgramTest {
protected:
    void SetUp() override
    {
        const char* dir = std::getenv(kDir);
        if (!dir || !*dir)
            GTEST_SKIP() << "run as the program by the tests that end it from outside";
        m_dir = dir;
        // The settings where the test reads them, from the first start on.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(m_dir + "/settings"));
        appfixtures::ProgramTest::SetUp();
    }

    // The program with the folder's project open, its message loop running until the
    // program ends.
    void RunUntilEnded()
    {
        const std::string mode = std::getenv(kMode) ? std::getenv(kMode) : "";
        const bool hold = mode.find("hold") != std::string::npos;
        const bool dialog = mode.find("dialog") != std::string::npos;
        const bool manager = mode.find("manager") != std::string::npos;
        const bool baseline = mode.find("baseline") != std::string::npos;
        std::istringstream answers(std::getenv(kAnswers) ? std::getenv(kAnswers) : "");
        for (std::string answer; std::getline(answers, answer, ',');)
            if (!answer.empty())
                testsupport::QueueAnswer(std::stoi(answer));
        testsupport::SetBoxObserver([this, hold](const testsupport::RecordedBox& box) {
            std::string line = box.text;
            for (char& c : line)
                if (c == '\n')
                    c = ' ';
            std::ofstream(m_dir + "/boxes", std::ios::app) << line << '\n' << std::flush;
            if (hold) {
                QEventLoop unanswered;
                unanswered.exec();
            }
        });

        CQuarvisDoc* doc = app->OpenDocumentFile(m_dir + "/Site.qvx");
        ASSERT_NE(doc, nullptr);
        if (mode.find("unsaved") != std::string::npos)
            doc->InsertMarker(3, 0, 2, 1);
        // An option changed in this session: only the settings written as it ends keep it.
        app->m_settings.m_nUnits = 1;
        if (QGuiApplication::platformName() == QStringLiteral("xcb"))
            ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));

        QTimer::singleShot(0, frame, [this, dialog, manager, baseline, doc] {
            testsupport::WriteFile(m_dir + "/window", std::to_string(frame->winId()));
            if (manager) {
                QTimer poll;
                poll.setInterval(20);
                QObject::connect(&poll, &QTimer::timeout, frame, [this, baseline] {
                    CProjMngr* open = nullptr;
                    for (QWidget* window : QApplication::topLevelWidgets())
                        if (auto* found = qobject_cast<CProjMngr*>(window); found && found->isVisible())
                            open = found;
                    if (!open)
                        return;
                    if (!Exists(m_dir + "/ready")) {
                        if (baseline)
                            open->m_btnAddBaseline->click();
                        testsupport::WriteFile(m_dir + "/ready", "");
                    }
                    if (Exists(m_dir + "/close-dialog"))
                        open->m_btnOK->click();
                });
                poll.start();
                doc->OnProjectManager();
                return;
            }
            if (!dialog) {
                testsupport::WriteFile(m_dir + "/ready", "");
                return;
            }
            QDialog modal(frame);
            modal.setWindowTitle(QStringLiteral("A dialog"));
            QTimer poll;
            poll.setInterval(20);
            QObject::connect(&poll, &QTimer::timeout, &modal, [this, &modal] {
                if (modal.isVisible() && !Exists(m_dir + "/ready"))
                    testsupport::WriteFile(m_dir + "/ready", "");
                if (Exists(m_dir + "/close-dialog"))
                    modal.accept();
            });
            poll.start();
            modal.exec();
        });
        EXPECT_EQ(0, app->Run());
    }

    std::string m_dir;
};

// The test's side: the program started in a folder of its own with `mode` and the answers
// of its boxes (IDYES, IDNO, IDCANCEL, ...).
class Program {
public:
    Program(const std::string& childTest, const std::string& mode, const std::vector<int>& answers = {})
        : m_dir(testsupport::ScratchDir())
    {
        projectfixtures::ProfileFiles files;
        files.markers = "1\t2\t0\tfirst\r\n";
        projectfixtures::WriteProfile(m_dir, "LINE01", files);
        testsupport::WriteFile(m_dir + "/Site.qvx",
                               "VERSION:1\r\nNUMBER_OF_BASELINES:1\r\nBASELINE:1\r\nSTART_X:0.000\r\nSTART_Y: 0.000\r\n"
                               "STOP_X:10.000\r\nSTOP_Y:0.000\r\nNUMBER_OF_PROFILES:1\r\n"
                               "LINE01\r\nX_LENGTH:0.000\r\nX_ANGLE:270.000\r\nX_DIST2BASE:1.000\r\n");
        // Its own temporary files go with this folder, also when it ends at once.
        std::filesystem::create_directories(m_dir + "/tmp");
        std::string list;
        for (const int answer : answers)
            list += (list.empty() ? "" : ",") + std::to_string(answer);
        m_process = std::make_unique<testsupport::ChildProcess>(
            childTest,
            std::vector<std::pair<std::string, std::string>>{
                {kDir, m_dir}, {kMode, mode}, {kAnswers, list}, {"TMPDIR", m_dir + "/tmp"}},
            m_dir + "/stderr");
    }

    const std::string& Dir() const { return m_dir; }
    std::string ProjectFile() const { return m_dir + "/Site.qvx"; }
    testsupport::ChildProcess& Process() { return *m_process; }

    // Waits until `done` holds, or the program has ended, or half a minute has passed (a
    // program under the sanitizers on a busy machine starts slowly).
    template <typename Condition>
    bool WaitFor(Condition done)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done()) {
            if (!m_process->Running() || std::chrono::steady_clock::now() >= end)
                return done();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }
    bool WaitUntilReady()
    {
        return WaitFor([this] { return Exists(m_dir + "/ready"); });
    }
    bool WaitForBoxes(std::size_t count)
    {
        return WaitFor([this, count] { return Boxes().size() >= count; });
    }

    std::vector<std::string> Boxes() const
    {
        std::vector<std::string> boxes;
        std::istringstream text(testsupport::ReadFile(m_dir + "/boxes"));
        for (std::string line; std::getline(text, line);)
            boxes.push_back(line);
        return boxes;
    }
    // Waits for the end; its wait status, or -1 when it did not end in half a minute.
    int WaitForEnd()
    {
        int status = 0;
        return m_process->Wait(30000, status) ? status : -1;
    }
    std::string Markers() const { return testsupport::ReadFile(m_dir + "/LINE01.MRK"); }
    std::string Project() const { return testsupport::ReadFile(ProjectFile()); }
    // The program's temporary files in the folder (a backup of the Project Manager among them).
    std::vector<std::string> TemporaryFiles() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(m_dir))
            if (platform::IsTemporaryFileName(entry.path().filename().string()))
                names.push_back(entry.path().filename().string());
        return names;
    }
    // The settings file as it is: its identity and time, which every write changes.
    std::string SettingsStamp() const
    {
        const std::string file = m_dir + "/settings/Norvane/NVX Quarvis 2018.conf";
        struct stat st {};
        if (::stat(file.c_str(), &st) != 0)
            return "(none)";
        return std::to_string(st.st_ino) + ":" + std::to_string(st.st_mtim.tv_sec) + "." +
               std::to_string(st.st_mtim.tv_nsec);
    }
    std::string Errors() const { return testsupport::ReadFile(m_dir + "/stderr"); }
    std::vector<std::string> Notes() const { return programprocess::Notes(Errors()); }
    std::string WindowId() const { return testsupport::ReadFile(m_dir + "/window"); }
    void CloseDialog() { testsupport::WriteFile(m_dir + "/close-dialog", ""); }
    // A value the program stored in its settings, or "" when there is none.
    std::string StoredSetting(const char* key) const
    {
        const QString file = QString::fromStdString(m_dir + "/settings/Norvane/NVX Quarvis 2018.conf");
        QSettings stored(file, QSettings::IniFormat);
        return stored.value(QStringLiteral("settings/") + QLatin1String(key)).toString().toStdString();
    }

private:
    std::string m_dir;
    std::unique_ptr<testsupport::ChildProcess> m_process;
};

}  // namespace programprocess
