#pragma once

#include "platform/gui/datadlg.h"

class AppSettings;
class CColorComboBox;
class QPushButton;

// "Choose marker type": the one marker type a Trackfold file is written for. The list
// shows the 14 types by name (or "Type <n>") with their colours.
class CMarkExport : public platform::DataDialog {
    Q_OBJECT

public:
    // The settings give the type names.
    explicit CMarkExport(const AppSettings& settings, QWidget* parent = nullptr);
    ~CMarkExport() override;

    int m_nType = 0;  // the chosen type, 0 to 13

    // Controls, for the callers' tests.
    CColorComboBox* m_wndType = nullptr;
    QPushButton* m_okButton = nullptr;
    QPushButton* m_cancelButton = nullptr;

    // Item texts are cut to this many characters.
    static constexpr int kMaxItemText = 49;

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    const AppSettings* m_pSettings;
};
