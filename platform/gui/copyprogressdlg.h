#pragma once

#include "platform/core/copyfile.h"
#include "platform/core/fileremoval.h"
#include "platform/core/platformapi.h"
#include "platform/core/windowhandle.h"

#include <QElapsedTimer>

#include <functional>
#include <memory>
#include <string>

class QDialog;
class QLabel;
class QProgressBar;

namespace platform {

// Answers in place of the dialog for every piece copied: false presses Cancel.
using CopyProgressResponder = std::function<bool(const CopyProgress&)>;

// Tests install a responder that answers in place of the progress dialog; an empty
// function removes it.
PLATFORM_API void SetCopyProgressResponder(CopyProgressResponder responder);

// While it lives, the copies of one job (a CopyProgressScope) show their progress in a
// dialog with a Cancel button. The job runs on the user-interface thread: after every
// piece the dialog is updated and the events are processed, so the windows stay painted;
// the dialog is application-modal, so nothing else is started meanwhile. It appears only
// once the job has taken kShowAfterMs, so that small copies do not flash a window. When
// the job takes back what it copied (after Cancel, say), the events are processed between
// the pieces of every large file removed (a RemovalPauseScope), so the dialog keeps
// painting until the job ends.
class PLATFORM_API CopyProgressDlg {
public:
    static constexpr int kShowAfterMs = 300;

    CopyProgressDlg(const std::string& caption, WindowHandle owner = nullptr);
    CopyProgressDlg(const CopyProgressDlg&) = delete;
    CopyProgressDlg& operator=(const CopyProgressDlg&) = delete;
    ~CopyProgressDlg();

    // Cancel was pressed: the job's copies fail from then on with kCopyCancelled.
    bool IsCancelled() const { return m_scope.IsCancelled(); }

private:
    bool OnPiece(const CopyProgress& progress);
    // Between the pieces of a removal: the windows paint.
    void OnRemovalPause();
    void Show();

    std::string m_caption;
    WindowHandle m_owner;
    QElapsedTimer m_clock;
    std::unique_ptr<QDialog> m_dialog;
    QLabel* m_label = nullptr;
    QProgressBar* m_bar = nullptr;
    bool m_cancelPressed = false;
    std::string m_shownTarget;
    CopyProgressScope m_scope;
    RemovalPauseScope m_pauses;
};

}  // namespace platform
