#pragma once

// File dialogs in tests: every dialog is recorded and answered without a window.
// Header only: the test programs that use it link platform_gui.

#include "platform/gui/filedlg.h"

#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

// For its lifetime answers every file dialog: the next queued answer, else `otherwise`;
// an empty answer is Cancel. Each request is kept.
class FileDialogAnswers {
public:
    FileDialogAnswers()
    {
        platform::SetFileDialogResponder([this](const platform::FileDialogRequest& request) {
            requests.push_back(request);
            if (answers.empty())
                return otherwise;
            std::optional<std::string> answer = answers.front();
            answers.pop_front();
            return answer;
        });
    }
    ~FileDialogAnswers() { platform::SetFileDialogResponder({}); }
    FileDialogAnswers(const FileDialogAnswers&) = delete;
    FileDialogAnswers& operator=(const FileDialogAnswers&) = delete;

    std::deque<std::optional<std::string>> answers;
    std::optional<std::string> otherwise;
    std::vector<platform::FileDialogRequest> requests;
};

// A save dialog with the usual flags (hide read-only, ask before overwriting).
inline void ExpectSaveDialog(const platform::FileDialogRequest& request, const std::string& extension,
                             const std::string& fileName, const std::string& filter)
{
    EXPECT_TRUE(request.save);
    EXPECT_EQ(extension, request.defaultExtension);
    EXPECT_EQ(fileName, request.fileName);
    EXPECT_EQ(filter, request.filter);
    EXPECT_EQ(platform::OFN_HIDEREADONLY | platform::OFN_OVERWRITEPROMPT, request.flags);
}

}  // namespace testsupport
