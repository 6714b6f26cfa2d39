// The desktop ends the program: termination signals sent to the running program, and the
// session manager's question before a logout. The work the user has not saved must not be
// lost without a word, and the options of the session are stored.

#include "app/shell/mainframe.h"
#include "app/shell/quarvisapp.h"
#include "app/document/quarvisdoc.h"
#include "platform/core/messagebox.h"
#include "platform/core/settings.h"
#include "platform/core/terminationsignals.h"

#include "../programprocess.h"
#include "testsupport.h"

#include <QDialog>
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

using programprocess::Program;

const char kSaveQuestion[] = "Save changes to the current project?";
const char kProgramTest[] = "ProgramProcess.RunsUntilEndedFromOutside";

}  // namespace

namespace programprocess {

TEST_F(ProgramProcess, RunsUntilEndedFromOutside)
{
    RunUntilEnded();
}

}  // namespace programprocess

namespace {

int ExitCode(int status)
{
    return status >= 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct SignalCase {
    const char* name;
    int signal;
    // The answer to each question: every one but the last is Cancel, after which the
    // program goes on and the same signal is sent again.
    std::vector<int> answers;
    bool saved;
};

void PrintTo(const SignalCase& c, std::ostream* os)
{
    *os << c.name;
}

class SignalTest : public testing::TestWithParam<SignalCase> {};

// A logout or shutdown (SIGTERM), a closed terminal (SIGHUP) or Ctrl+C (SIGINT) asks to
// close the main window: the save question comes as from the close box; Yes saves the
// markers, No drops them, Cancel keeps the program running until the next signal asks
// again. Whatever the answer, the options changed in the session are stored once it ends.
TEST_P(SignalTest, ASignalAsksTheSaveQuestionAndTheSettingsAreStored)
{
    const SignalCase& c = GetParam();
    Program program(kProgramTest, "unsaved", c.answers);
    ASSERT_TRUE(program.WaitUntilReady()) << program.Errors();
    for (std::size_t i = 0; i < c.answers.size(); ++i) {
        ASSERT_TRUE(program.Process().Signal(c.signal));
        ASSERT_TRUE(program.WaitForBoxes(i + 1)) << program.Errors();
        if (c.answers[i] == platform::IDCANCEL) {
            // Kept: the program runs on with the project as it was.
            QTest::qWait(500);
            EXPECT_TRUE(program.Process().Running());
            EXPECT_EQ(programprocess::kSavedMarkers, program.Markers());
        }
    }
    const int status = program.WaitForEnd();
    EXPECT_EQ(0, ExitCode(status)) << program.Errors();
    EXPECT_EQ(std::vector<std::string>(c.answers.size(), kSaveQuestion), program.Boxes());
    EXPECT_EQ(std::string(programprocess::kSavedMarkers) + (c.saved ? programprocess::kAddedMarker : ""),
              program.Markers());
    EXPECT_EQ("1", program.StoredSetting("Units"));
    EXPECT_TRUE(program.Notes().empty()) << program.Errors();
}

INSTANTIATE_TEST_SUITE_P(
    Signals, SignalTest,
    testing::Values(SignalCase{"TermYes", SIGTERM, {platform::IDYES}, true},
                    SignalCase{"TermNo", SIGTERM, {platform::IDNO}, false},
                    SignalCase{"TermCancelThenYes", SIGTERM, {platform::IDCANCEL, platform::IDYES}, true},
                    SignalCase{"HupYes", SIGHUP, {platform::IDYES}, true},
                    SignalCase{"HupNo", SIGHUP, {platform::IDNO}, false},
                    SignalCase{"HupCancelThenNo", SIGHUP, {platform::IDCANCEL, platform::IDNO}, false},
                    SignalCase{"IntYes", SIGINT, {platform::IDYES}, true},
                    SignalCase{"IntNo", SIGINT, {platform::IDNO}, false},
                    SignalCase{"IntCancelThenYes", SIGINT, {platform::IDCANCEL, platform::IDYES}, true}),
    [](const testing::TestParamInfo<SignalCase>& info) { return std::string(info.param.name); });

struct AtOnceCase {
    const char* name;
    const char* mode;
    int first;
    int second;  // 0: one signal only
    bool asked;  // the save question came before the end
};

void PrintTo(const AtOnceCase& c, std::ostream* os)
{
    *os << c.name;
}

class EndAtOnceTest : public testing::TestWithParam<AtOnceCase> {};

// The program ends at once, without saving the project and without the question being
// answered, when a second signal comes while the first one's question is up (the user
// insists, or the session will not wait) or while the program waits for a dialog (the
// Project Manager's changes are unsaved work too), or when there is nothing unsaved but
// a dialog holds the program. The settings are stored first, and not again when nothing
// changed since; unsaved changes are named on standard error; the Project Manager's
// backup goes; the exit code tells the signal.
TEST_P(EndAtOnceTest, TheSettingsAreStoredAndTheProjectIsNotWritten)
{
    const AtOnceCase& c = GetParam();
    Program program(kProgramTest, c.mode);
    ASSERT_TRUE(program.WaitUntilReady()) << program.Errors();
    const std::string project = program.Project();
    ASSERT_TRUE(program.Process().Signal(c.first));
    int last = c.first;
    std::string stored;  // the settings file once the first signal has stored them
    if (c.second) {
        if (c.asked) {
            ASSERT_TRUE(program.WaitForBoxes(1)) << program.Errors();
            stored = program.SettingsStamp();
        } else {
            QTest::qWait(300);
        }
        ASSERT_TRUE(program.Process().Signal(c.second));
        last = c.second;
    }
    const int status = program.WaitForEnd();
    EXPECT_EQ(128 + last, ExitCode(status)) << program.Errors();
    EXPECT_EQ(c.asked ? std::vector<std::string>{kSaveQuestion} : std::vector<std::string>{}, program.Boxes());
    EXPECT_EQ(programprocess::kSavedMarkers, program.Markers());
    EXPECT_EQ(project, program.Project());
    EXPECT_TRUE(program.TemporaryFiles().empty()) << ::testing::PrintToString(program.TemporaryFiles());
    EXPECT_EQ("1", program.StoredSetting("Units"));
    if (!stored.empty())
        EXPECT_EQ(stored, program.SettingsStamp()) << "written again";
    const bool unsaved = std::string(c.mode).find("unsaved") != std::string::npos ||
                         std::string(c.mode).find("baseline") != std::string::npos;
    const std::vector<std::string> note = {
        programprocess::UnsavedNote("ended by " + platform::TerminationSignals::Name(last), program.ProjectFile())};
    EXPECT_EQ(unsaved ? note : std::vector<std::string>{}, program.Notes());
}

INSTANTIATE_TEST_SUITE_P(
    Signals, EndAtOnceTest,
    testing::Values(AtOnceCase{"TermWhileAsking", "unsaved hold", SIGTERM, SIGTERM, true},
                    AtOnceCase{"HupWhileAsking", "unsaved hold", SIGHUP, SIGINT, true},
                    AtOnceCase{"IntWhileAsking", "unsaved hold", SIGINT, SIGINT, true},
                    AtOnceCase{"TermWhileWaitingForADialog", "unsaved dialog", SIGTERM, SIGTERM, false},
                    AtOnceCase{"NothingUnsavedUnderADialog", "dialog", SIGTERM, 0, false},
                    AtOnceCase{"HupNothingUnsavedUnderADialog", "dialog", SIGHUP, 0, false},
                    AtOnceCase{"TermWhileWaitingForTheProjectManager", "manager baseline", SIGTERM, SIGTERM, false},
                    AtOnceCase{"NothingChangedInTheProjectManager", "manager", SIGTERM, 0, false}),
    [](const testing::TestParamInfo<AtOnceCase>& info) { return std::string(info.param.name); });

// With nothing unsaved and nothing open, a signal closes the program as File > Exit does:
// no question, the settings stored, a clean exit.
TEST(SignalEndTest, ASignalWithNothingUnsavedClosesTheProgram)
{
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(platform::TerminationSignals::Name(signal));
        Program program(kProgramTest, "");
        ASSERT_TRUE(program.WaitUntilReady()) << program.Errors();
        ASSERT_TRUE(program.Process().Signal(signal));
        EXPECT_EQ(0, ExitCode(program.WaitForEnd())) << program.Errors();
        EXPECT_TRUE(program.Boxes().empty());
        EXPECT_EQ("1", program.StoredSetting("Units"));
        EXPECT_TRUE(program.Notes().empty()) << program.Errors();
    }
}

// A signal that comes while a dialog is up cannot close the project under it: the question
// comes once the dialog has gone, and its Yes saves. The changes in an open Project
// Manager are unsaved work as well: they join the project at its OK, and are saved then;
// its backup is gone.
TEST(SignalEndTest, ASignalWaitsForTheDialogThatIsUp)
{
    struct Case {
        const char* name;
        const char* mode;
        bool markersAdded;  // else a baseline
    };
    for (const Case& c : {Case{"a dialog", "unsaved dialog", true},
                          Case{"the Project Manager with a baseline added", "manager baseline", false}}) {
        SCOPED_TRACE(c.name);
        Program program(kProgramTest, c.mode, {platform::IDYES});
        ASSERT_TRUE(program.WaitUntilReady()) << program.Errors();
        ASSERT_TRUE(program.Process().Signal(SIGTERM));
        QTest::qWait(500);
        EXPECT_TRUE(program.Process().Running());
        EXPECT_TRUE(program.Boxes().empty());
        // Stored already: a logout may end with a signal nobody can catch.
        EXPECT_EQ("1", program.StoredSetting("Units"));

        program.CloseDialog();
        ASSERT_TRUE(program.WaitForBoxes(1)) << program.Errors();
        EXPECT_EQ(0, ExitCode(program.WaitForEnd())) << program.Errors();
        EXPECT_EQ(std::vector<std::string>{kSaveQuestion}, program.Boxes());
        EXPECT_EQ(std::string(programprocess::kSavedMarkers) + (c.markersAdded ? programprocess::kAddedMarker : ""),
                  program.Markers());
        EXPECT_NE(std::string::npos,
                  program.Project().find(c.markersAdded ? "NUMBER_OF_BASELINES:1\r\n" : "NUMBER_OF_BASELINES:2\r\n"))
            << program.Project();
        EXPECT_TRUE(program.TemporaryFiles().empty()) << ::testing::PrintToString(program.TemporaryFiles());
        EXPECT_TRUE(program.Notes().empty()) << program.Errors();
    }
}

struct CommitCase {
    const char* name;
    bool unsaved;
    bool allowsInteraction;
    bool dialogUp;
    int answer;  // 0: no question
    bool cancels;
    bool saved;
};

void PrintTo(const CommitCase& c, std::ostream* os)
{
    *os << c.name;
}

class CommitDataTest : public appfixtures::ProgramTest, public testing::WithParamInterface<CommitCase> {};

// The session manager asks before it ends the session. With leave to ask, unsaved changes
// get the save question: Yes saves, No saves nothing, Cancel cancels the logout; while a
// dialog is up the logout is cancelled, as the project cannot be saved in its middle.
// Without leave to ask nothing is written unasked and the changes are named on standard
// error. The settings are stored in every case, since the session may end right after.
TEST_P(CommitDataTest, TheLogoutIsAnsweredAsTheCloseBoxIs)
{
    const CommitCase& c = GetParam();
    const std::string dir = testsupport::ScratchDir();
    const std::string site = appfixtures::WriteProject(dir, "Site", {"LINE01"}, "1\t2\t0\tfirst\r\n");
    CQuarvisDoc* doc = app->OpenDocumentFile(site);
    ASSERT_NE(doc, nullptr);
    if (c.unsaved)
        doc->InsertMarker(3, 0, 2, 1);
    app->m_settings.m_nUnits = 1;
    std::unique_ptr<QDialog> dialog;
    if (c.dialogUp) {
        dialog = std::make_unique<QDialog>(frame);
        dialog->setModal(true);
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    }
    testsupport::ResetBoxes();
    if (c.answer)
        testsupport::QueueAnswer(c.answer);

    testing::internal::CaptureStderr();
    const bool cancel = app->CommitData(c.allowsInteraction);
    const std::string errors = testing::internal::GetCapturedStderr();

    EXPECT_EQ(c.cancels, cancel);
    ASSERT_EQ(c.answer ? 1u : 0u, testsupport::Boxes().size());
    if (c.answer)
        EXPECT_EQ(kSaveQuestion, testsupport::Boxes()[0].text);
    EXPECT_EQ(std::string(programprocess::kSavedMarkers) + (c.saved ? programprocess::kAddedMarker : ""),
              testsupport::ReadFile(dir + "/LINE01.MRK"));
    // Only a save clears the modified flag: after Cancel, No and without leave to ask the
    // changes are still unsaved, for a logout that another program may still cancel.
    EXPECT_EQ(c.unsaved && !c.saved, doc->IsModified());
    EXPECT_EQ(1, platform::Settings().GetInt("Units", 0));
    const std::vector<std::string> note = {
        programprocess::UnsavedNote("the session ends and the session manager allows no question", site)};
    EXPECT_EQ(c.unsaved && !c.allowsInteraction ? note : std::vector<std::string>{}, programprocess::Notes(errors));
}

INSTANTIATE_TEST_SUITE_P(
    SessionManager, CommitDataTest,
    testing::Values(CommitCase{"NothingUnsaved", false, true, false, 0, false, false},
                    CommitCase{"Yes", true, true, false, platform::IDYES, false, true},
                    CommitCase{"No", true, true, false, platform::IDNO, false, false},
                    CommitCase{"Cancel", true, true, false, platform::IDCANCEL, true, false},
                    CommitCase{"NoLeaveToAsk", true, false, false, 0, false, false},
                    CommitCase{"DialogUp", true, true, true, 0, true, false},
                    CommitCase{"NoLeaveToAskDialogUp", true, false, true, 0, false, false}),
    [](const testing::TestParamInfo<CommitCase>& info) { return std::string(info.param.name); });

}  // namespace
