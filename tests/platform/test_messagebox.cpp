/*
 * Tests the message box layer through the test support responder, which records each box shown
 * with its text, caption and flags. Answers come from a queue; with nothing queued, a box gets its
 * first button's answer. The tests check how each reporter routes errors, warnings and refusals,
 * and which default answer the button flags choose. They also check that a batch gathers informing
 * boxes and shows them before any question or when the outermost batch ends.
 */
#include "platform/core/fileerror.h"
#include "platform/core/messagebox.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// Every box is recorded, whether its answer was queued or not, so three calls leave three entries
// in call order.
TEST(MessageBox, ResponderRecordsAndAnswers)
{
    EXPECT_EQ(platform::IDOK, platform::MessageBox("Text", "Caption", platform::MB_OK | platform::MB_ICONWARNING));
    // A queued answer is used by the next box only; the YESNO box after it, with nothing queued,
    // gets IDYES.
    testsupport::QueueAnswer(platform::IDNO);
    EXPECT_EQ(platform::IDNO, platform::MessageBox("Sure?", "Warning", platform::MB_YESNO));
    EXPECT_EQ(platform::IDYES, platform::MessageBox("Again?", "Warning", platform::MB_YESNO));
    ASSERT_EQ(3u, testsupport::Boxes().size());
    EXPECT_EQ("Text", testsupport::Boxes()[0].text);
    EXPECT_EQ("Caption", testsupport::Boxes()[0].caption);
    EXPECT_EQ(platform::MB_OK | platform::MB_ICONWARNING, testsupport::Boxes()[0].flags);
    EXPECT_EQ("Sure?", testsupport::Boxes()[1].text);
}

// The program's reporters: every kind as a box with its caption; for a file read again,
// errors and refusals only.
TEST(MessageBox, ReportersShowWhatTheUserMustSee)
{
    // Both reporters get the same three calls, and the boxes are reset on each pass so each
    // comparison sees only that reporter's output.
    for (platform::FileErrorReporter* report : {&platform::MessageBoxReporter(), &platform::RereadReporter()}) {
        const bool again = report == &platform::RereadReporter();
        SCOPED_TRACE(again ? "read again" : "first read");
        testsupport::ResetBoxes();
        report->Error("cannot read", "a.rad", 3);
        report->Warning("sheared", "a.rd3");
        report->Refusal("not possible");
        std::vector<std::pair<std::string, std::string>> shown;
        for (const auto& box : testsupport::Boxes())
            shown.emplace_back(box.text, box.caption);
        std::vector<std::pair<std::string, std::string>> expected = {{"cannot read", "Error"}};
        if (!again)
            expected.emplace_back("sheared", "Warning");
        // The refusal's caption is the program's title, not a severity word.
        expected.emplace_back("not possible", "NVX Quarvis 2018");
        EXPECT_EQ(expected, shown);
    }
}

TEST(MessageBox, DefaultAnswerIsTheFirstButtonUnlessTheSecondIsChosen)
{
    EXPECT_EQ(platform::IDOK, platform::DefaultAnswer(platform::MB_OKCANCEL));
    EXPECT_EQ(platform::IDYES, platform::DefaultAnswer(platform::MB_YESNOCANCEL | platform::MB_ICONQUESTION));
    EXPECT_EQ(platform::IDABORT, platform::DefaultAnswer(platform::MB_ABORTRETRYIGNORE));
    EXPECT_EQ(platform::IDRETRY, platform::DefaultAnswer(platform::MB_RETRYCANCEL));
    // MB_DEFBUTTON2 moves the answer to the second button; MB_OK has no second button, so it keeps
    // IDOK.
    const unsigned second = platform::MB_DEFBUTTON2;
    EXPECT_EQ(platform::IDNO, platform::DefaultAnswer(platform::MB_YESNO | platform::MB_ICONWARNING | second));
    EXPECT_EQ(platform::IDNO, platform::DefaultAnswer(platform::MB_YESNOCANCEL | second));
    EXPECT_EQ(platform::IDCANCEL, platform::DefaultAnswer(platform::MB_OKCANCEL | second));
    EXPECT_EQ(platform::IDRETRY, platform::DefaultAnswer(platform::MB_ABORTRETRYIGNORE | second));
    EXPECT_EQ(platform::IDCANCEL, platform::DefaultAnswer(platform::MB_RETRYCANCEL | second));
    EXPECT_EQ(platform::IDOK, platform::DefaultAnswer(platform::MB_OK | second));
}

// One failure reported at several levels reaches the user as one box; a question is
// never held back, and what was gathered before it comes first.
TEST(MessageBox, BatchGathersWhatOnlyInforms)
{
    {
        platform::MessageBoxBatch outer;
        platform::MessageBox("Header missing", "Error", platform::MB_OK | platform::MB_ICONERROR);
        {
            platform::MessageBoxBatch inner;
            platform::MessageBox("Traces missing", "Warning", platform::MB_OK | platform::MB_ICONWARNING);
        }
        // Nothing is shown while the outer batch is open; the nested batch's end does not show its
        // gathered text.
        EXPECT_TRUE(testsupport::Boxes().empty());
        // The repeated header is shown only once in the joined box: texts are joined with a blank
        // line in first-seen order.
        platform::MessageBox("Header missing", "Error", platform::MB_OK | platform::MB_ICONERROR);
        platform::MessageBox("Cannot open project file.", "Error", platform::MB_OK | platform::MB_ICONERROR);
    }
    ASSERT_EQ(1u, testsupport::Boxes().size());
    EXPECT_EQ("Header missing\n\nTraces missing\n\nCannot open project file.", testsupport::Boxes()[0].text);
    EXPECT_EQ("Error", testsupport::Boxes()[0].caption);
    // The joined box takes the error caption and flags, since the error outranks the gathered
    // warning.
    EXPECT_EQ(platform::MB_OK | platform::MB_ICONERROR, testsupport::Boxes()[0].flags);

    testsupport::ResetBoxes();
    {
        platform::MessageBoxBatch batch;
        platform::MessageBox("Note", "Quarvis", platform::MB_OK | platform::MB_ICONINFORMATION);
        platform::MessageBox("Traces missing", "Warning", platform::MB_OK | platform::MB_ICONWARNING);
        // Showing the gathered box uses the first queued answer, so IDOK must come ahead of the
        // question's IDNO.
        testsupport::QueueAnswer(platform::IDOK);  // the gathered box comes first
        testsupport::QueueAnswer(platform::IDNO);
        EXPECT_EQ(platform::IDNO, platform::MessageBox("Save?", "Quarvis", platform::MB_YESNO));
        ASSERT_EQ(2u, testsupport::Boxes().size());
        EXPECT_EQ("Note\n\nTraces missing", testsupport::Boxes()[0].text);
        EXPECT_EQ("Warning", testsupport::Boxes()[0].caption);  // the most severe
        EXPECT_EQ("Save?", testsupport::Boxes()[1].text);
    }
    // The batch's end adds no box because the question already showed what had been gathered.
    EXPECT_EQ(2u, testsupport::Boxes().size());  // nothing left to show
}

}  // namespace
