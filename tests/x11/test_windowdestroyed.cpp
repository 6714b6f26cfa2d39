// The main window destroyed by another client of the X server, as `xdotool windowclose`
// destroys it: the program cannot be reached any more and must not stay behind without a
// window. Run by withxserver.sh under a window manager and without one; skipped on any
// other platform.

#include "../app/programprocess.h"

#include <QGuiApplication>
#include <QProcess>
#include <gtest/gtest.h>

#include <string>
#include <sys/wait.h>
#include <vector>

namespace programprocess {

TEST_F(ProgramProcess, RunsUntilEndedFromOutside)
{
    RunUntilEnded();
}

}  // namespace programprocess

namespace {

struct WindowCase {
    const char* name;
    const char* mode;
    bool unsaved;
};

void PrintTo(const WindowCase& c, std::ostream* os)
{
    *os << c.name;
}

class WindowDestroyedTest : public testing::TestWithParam<WindowCase> {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QStringLiteral("xcb"))
            GTEST_SKIP() << "needs an X server (tests/x11/withxserver.sh)";
    }
};

// The program ends as File > Exit ends it once the project is closed: the settings of the
// session are stored, the project is not written unasked (nobody can be asked without a
// window), and the project whose changes are lost is named on standard error.
TEST_P(WindowDestroyedTest, TheProgramEndsWithItsSettingsAndNamesTheUnsavedProject)
{
    const WindowCase& c = GetParam();
    programprocess::Program program("ProgramProcess.RunsUntilEndedFromOutside", c.mode);
    ASSERT_TRUE(program.WaitUntilReady()) << program.Errors();
    const QString window = QString::fromStdString(program.WindowId());
    ASSERT_FALSE(window.isEmpty());
    ASSERT_EQ(0, QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("windowclose"), window}));

    const int status = program.WaitForEnd();
    EXPECT_TRUE(status >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "status " << status << "\n" << program.Errors();
    EXPECT_TRUE(program.Boxes().empty());
    EXPECT_EQ(programprocess::kSavedMarkers, program.Markers());
    EXPECT_EQ("1", program.StoredSetting("Units"));
    const std::vector<std::string> note = {
        programprocess::UnsavedNote("the main window was destroyed by the window system", program.ProjectFile())};
    EXPECT_EQ(c.unsaved ? note : std::vector<std::string>{}, program.Notes()) << program.Errors();
}

INSTANTIATE_TEST_SUITE_P(X11, WindowDestroyedTest,
                         testing::Values(WindowCase{"Unsaved", "unsaved", true},
                                         WindowCase{"NothingUnsaved", "", false}),
                         [](const testing::TestParamInfo<WindowCase>& info) { return std::string(info.param.name); });

}  // namespace
