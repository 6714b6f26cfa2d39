#pragma once

#include "platform/gui/datadlg.h"

#include <string>

class AppSettings;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// "Edit Marker": trace, sample, type and comment of one marker, or only the comment
// shared by several selected markers. The caller fills the members, runs DoModal and
// reads them back after IDOK.
class CMrkDlg : public platform::DataDialog {
    Q_OBJECT

public:
    // The settings give the marker type names.
    explicit CMrkDlg(const AppSettings& settings, QWidget* parent = nullptr);
    ~CMrkDlg() override;

    int m_nMaxTrace = 0;   // exclusive bound of the trace
    int m_nMaxSample = 0;  // exclusive bound of the sample
    int m_nType = 0;       // 0 to 13
    int m_nSelected = 0;   // markers selected in the marker list
    std::string m_strProfile;
    int m_nTrace = 0;
    int m_nSample = 0;
    std::string m_strComment;
    std::string m_strPosition;

    // Controls, for the callers' tests.
    QLineEdit* m_wndProfile = nullptr;
    QLineEdit* m_wndPosition = nullptr;
    QLineEdit* m_wndTrace = nullptr;
    QLineEdit* m_wndSample = nullptr;
    QPlainTextEdit* m_wndComment = nullptr;
    QComboBox* m_wndType = nullptr;
    QLabel* m_wndColor = nullptr;
    QPushButton* m_okButton = nullptr;
    QPushButton* m_cancelButton = nullptr;

    static const char* const kNegativeMessage;
    static const char* const kTooLargeMessage;
    static const char* const kErrorCaption;

    void OnSelchangeType();

protected:
    void DoDataExchange(platform::DataExchange& dx) override;
    bool OnInitDialog() override;
    void OnOK() override;

private:
    void ShowTypeColor();

    const AppSettings* m_pSettings;
};
