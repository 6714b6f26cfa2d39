#include "platform/core/messagebox.h"
#include "testsupport.h"

#include <gtest/gtest.h>

namespace {

TEST(MessageBox, ResponderRecordsAndAnswers)
{
    EXPECT_EQ(platform::IDOK, platform::MessageBox("Text", "Caption", platform::MB_OK | platform::MB_ICONWARNING));
    testsupport::QueueAnswer(platform::IDNO);
    EXPECT_EQ(platform::IDNO, platform::MessageBox("Sure?", "Warning", platform::MB_YESNO));
    EXPECT_EQ(platform::IDYES, platform::MessageBox("Again?", "Warning", platform::MB_YESNO));
    ASSERT_EQ(3u, testsupport::Boxes().size());
    EXPECT_EQ("Text", testsupport::Boxes()[0].text);
    EXPECT_EQ("Caption", testsupport::Boxes()[0].caption);
    EXPECT_EQ(platform::MB_OK | platform::MB_ICONWARNING, testsupport::Boxes()[0].flags);
    EXPECT_EQ("Sure?", testsupport::Boxes()[1].text);
}

TEST(MessageBox, DefaultAnswerIsTheFirstButton)
{
    EXPECT_EQ(platform::IDOK, platform::DefaultAnswer(platform::MB_OKCANCEL));
    EXPECT_EQ(platform::IDYES, platform::DefaultAnswer(platform::MB_YESNOCANCEL | platform::MB_ICONQUESTION));
    EXPECT_EQ(platform::IDABORT, platform::DefaultAnswer(platform::MB_ABORTRETRYIGNORE));
    EXPECT_EQ(platform::IDRETRY, platform::DefaultAnswer(platform::MB_RETRYCANCEL));
}

}  // namespace
