#pragma once

#include "platform/gui/datadlg.h"

class QCheckBox;
class QLabel;
class QPushButton;

// "Warning" before Add Project: files of the added project may overwrite files of the
// same name in this project's folder. "&Yes" ends with IDOK, "&No" with IDCANCEL; the
// caller keeps whether it is to be shown again.
class CFileWarnDlg : public platform::DataDialog {
    Q_OBJECT

public:
    static const char* const kText;

    explicit CFileWarnDlg(QWidget* parent = nullptr);
    ~CFileWarnDlg() override;

    int m_bDontShowAgain = 0;

    // Controls, for the callers' tests.
    QLabel* m_labelText = nullptr;
    QCheckBox* m_checkDontShow = nullptr;
    QPushButton* m_yesButton = nullptr;
    QPushButton* m_noButton = nullptr;

protected:
    void DoDataExchange(platform::DataExchange& dx) override;
};
