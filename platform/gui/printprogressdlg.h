#pragma once

#include "platform/core/platformapi.h"

#include <QDialog>

#include <functional>

class QLabel;
class QPushButton;

namespace platform {

// What a printout shows while its pages go to the printer: the job, the page being
// printed and how many pages the printout has, and Cancel. It runs no loop of its own:
// it blocks the other windows' input while it is up, and the printing loop lets every
// window paint between pages. Cancel (the button, Esc or closing the dialog) stops the
// printout after the page being printed.
class PLATFORM_API PrintProgressDlg : public QDialog {
    Q_OBJECT
public:
    PrintProgressDlg(const QString& job, int count, QWidget* parent = nullptr);

    // Page `page` is being printed, the index-th (from 1) of the printout's pages.
    void SetPage(int page, int index);
    // Lets the windows (this one too) paint and take input.
    void ProcessEvents();
    bool IsCancelled() const { return m_bCancelled; }

    QLabel* PageLabel() const { return m_labelPage; }
    QPushButton* CancelButton() const { return m_btnCancel; }

public slots:
    void reject() override;

private:
    int m_nCount = 0;
    bool m_bCancelled = false;
    bool m_bWaitedForScreen = false;
    QLabel* m_labelPage = nullptr;
    QPushButton* m_btnCancel = nullptr;
};

// A test's look at the dialog after each printed page, in place of a person: it may read
// the dialog and press Cancel. An empty function removes it.
using PrintProgressHandler = std::function<void(PrintProgressDlg&)>;
PLATFORM_API void SetPrintProgressResponder(PrintProgressHandler responder);

// Asks the responder, if any, to look at `dialog`.
PLATFORM_API void RespondToPrintProgress(PrintProgressDlg& dialog);

}  // namespace platform
