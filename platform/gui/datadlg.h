#pragma once

#include "dataexchange.h"
#include "platform/core/messagebox.h"
#include "platform/core/windowhandle.h"

#include <QDialog>
#include <Qt>

#include <functional>
#include <string>

class QBoxLayout;
class QPushButton;

namespace platform {

// Base of the program's dialogs: members move to and from the controls through
// UpdateData, OK validates before it ends the dialog, and the result is IDOK or
// IDCANCEL as the callers expect.
class PLATFORM_API DataDialog : public QDialog {
    Q_OBJECT

public:
    explicit DataDialog(QWidget* parent = nullptr);

    // save = false: members to controls; save = true: controls to members, validated.
    // False when a value was refused (the members are then unchanged).
    bool UpdateData(bool save = true);

    // Runs OnInitDialog once; showing the dialog does it too.
    void InitDialog();

    // Runs the dialog modally and returns IDOK or IDCANCEL (or what EndDialog was given).
    int DoModal();
    void EndDialog(int result);
    int ModalResult() const { return m_nModalResult; }

    WindowHandle GetSafeHwnd() { return static_cast<QWidget*>(this); }

    // OK and Cancel of the buttons, Return and Escape come here.
    void accept() override;
    void reject() override;

    // Caption of the boxes that refuse a value: the program's title unless set.
    void SetMessageCaption(const std::string& caption) { m_messageCaption = caption; }
    const std::string& MessageCaption() const { return m_messageCaption; }

protected:
    // Pairs each member with its control; runs in both directions.
    virtual void DoDataExchange(DataExchange& dx);
    // Once before the dialog is first shown: by default fills the controls.
    virtual bool OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();

    void showEvent(QShowEvent* event) override;

    // OK (the default button) and Cancel, wired to accept and reject: in a row pushed to
    // the right, or in a column pushed to the top. The caller places the layout.
    QBoxLayout* CreateOkCancelButtons(QPushButton*& ok, QPushButton*& cancel,
                                      Qt::Orientation orientation = Qt::Horizontal);
    // The same two buttons spread evenly along a row, as small message-like dialogs show them.
    QBoxLayout* CreateSpreadOkCancelButtons(QPushButton*& ok, QPushButton*& cancel);

private:
    void CreateOkCancel(QPushButton*& ok, QPushButton*& cancel);

    bool m_bInitialized = false;
    int m_nModalResult = IDCANCEL;
    std::string m_messageCaption;
};

// Runs `dialog` modally, or, when a test installed a responder, gets it ready and hands it
// to the responder, which works it and ends it (not ended: Cancel). IDOK or IDCANCEL.
template <typename Dialog>
int RunDialog(Dialog& dialog, const std::function<void(Dialog&)>& responder)
{
    if (!responder)
        return dialog.DoModal();
    dialog.InitDialog();
    responder(dialog);
    return dialog.ModalResult();
}

}  // namespace platform
