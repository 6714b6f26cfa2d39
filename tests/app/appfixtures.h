#pragma once

// Shared by the application tests: small projects written by the test, and a way to
// drive a modal dialog that the program opens with exec().

#include "app/shell/mainframe.h"
#include "app/shell/quarvisapp.h"
#include "app/shell/splashwnd.h"
#include "model/appsettings.h"
#include "platform/core/settings.h"
#include "views/backgroundmap.h"

#include "../model/projectfixtures.h"
#include "childprocess.h"
#include "testsupport.h"

#include "filedlgtesting.h"
#include "modaltesting.h"

#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace appfixtures {

// A version 1 project `name`.qvx in `dir` with one baseline and the given profiles, whose
// files are written too; `markers` are the marker lines of the first profile.
inline std::string WriteProject(const std::string& dir, const std::string& name,
                                const std::vector<std::string>& profiles = {"LINE01"},
                                const std::string& markers = "")
{
    std::string text = "VERSION:1\r\nNUMBER_OF_BASELINES:1\r\nBASELINE:1\r\nSTART_X:0.000\r\nSTART_Y: 0.000\r\n"
                       "STOP_X:10.000\r\nSTOP_Y:0.000\r\nNUMBER_OF_PROFILES:" +
                       std::to_string(profiles.size()) + "\r\n";
    for (std::size_t i = 0; i < profiles.size(); ++i) {
        projectfixtures::ProfileFiles files;
        if (i == 0)
            files.markers = markers;
        projectfixtures::WriteProfile(dir, profiles[i], files);
        text += profiles[i] + "\r\nX_LENGTH:1.000\r\nX_ANGLE:270.000\r\nX_DIST2BASE:" + std::to_string(i) +
                ".000\r\n";
    }
    return testsupport::WriteFile(dir + "/" + name + ".qvx", text);
}

// The site map opens with the project, at no stored place, without a static map service,
// with the background's first type and opacity.
inline void ResetSiteMapSettings()
{
    platform::Settings store;
    store.Remove(AppSettings::kMapView);
    store.Remove(AppSettings::kMapType);
    store.Remove(AppSettings::kMapOpacity);
    store.WriteInt(AppSettings::kMapVisible, 1);
    store.Remove(CBackgroundMap::kKeyKey);
}

// Starts `app` as a user finds it, with the splash window (which takes the first key or
// click) already gone; its main frame, or null when it did not start.
inline CMainFrame* StartProgram(CQuarvisApp& app)
{
    if (!app.InitInstance())
        return nullptr;
    CMainFrame* frame = app.GetMainWnd();
    if (auto* splash = frame->findChild<CSplashWnd*>())
        splash->HideSplashScreen();
    return frame;
}

// The program started afresh for each test, its file dialogs answered by `files`.
class ProgramTest : public testing::Test {
protected:
    void SetUp() override { Start(); }
    // A program of its own, in place of one that may have ended.
    void Start()
    {
        app = std::make_unique<CQuarvisApp>();
        frame = StartProgram(*app);
        ASSERT_NE(frame, nullptr);
    }

    testsupport::FileDialogAnswers files;
    std::unique_ptr<CQuarvisApp> app;
    CMainFrame* frame = nullptr;
};

// Runs `trigger`, which opens a modal dialog of type Dialog with exec(); `step` runs on
// the dialog once it is up. False when no such dialog opened.
template <typename Dialog>
bool RunModal(const std::function<void()>& trigger, const std::function<void(Dialog&)>& step)
{
    bool stepped = false;
    testsupport::WithModalDialog<Dialog, bool>([&] { return trigger(), true; },
                                               [&](Dialog& dialog) { stepped = true, step(dialog); });
    return stepped;
}

// The project the other program of a two-program test opens, when this test program
// runs as that program.
inline constexpr char kOtherProgramProject[] = "QUARVIS_TEST_OTHER_PROGRAM_PROJECT";

// Runs this test program once more, as another program would run beside this one: a
// process with its own settings and its own runtime folder (so it shares no lock with
// this process) that runs only `test`, with `project` in its environment. True when
// that test passed.
inline bool RunAsAnotherProgram(const std::string& test, const std::string& project)
{
    testsupport::ChildProcess other(test, {{kOtherProgramProject, project}});
    int status = 0;
    return other.Wait(120000, status) && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace appfixtures
