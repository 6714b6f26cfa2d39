#pragma once

#include "platform/gui/datadlg.h"

#include <cstdint>
#include <string>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// "General": how the profiles of a baseline are laid out automatically. The caller
// fills the members, runs DoModal and reads them back after IDOK.
class CAdvDlg : public platform::DataDialog {
    Q_OBJECT

public:
    explicit CAdvDlg(QWidget* parent = nullptr);
    ~CAdvDlg() override;

    std::uint8_t m_bOrientationEnabled = 1;  // enables right, left and opposite
    QLineEdit* m_editDistance = nullptr;
    QCheckBox* m_btnRight = nullptr;
    QCheckBox* m_btnLeft = nullptr;
    QCheckBox* m_btnOpposite = nullptr;
    int m_bEqualInterval = 1;
    int m_bRight = 1;
    int m_bLeft = 0;
    int m_bOpposite = 0;
    std::string m_strUnit = "m";
    double m_dDistance = 1.0;

    // Controls, for the callers' tests.
    QCheckBox* m_checkEqualInterval = nullptr;
    QLabel* m_labelUnit = nullptr;
    QPushButton* m_okButton = nullptr;
    QPushButton* m_cancelButton = nullptr;

    void OnRightOfBaseline();
    void OnLeftOfBaseline();

protected:
    void DoDataExchange(platform::DataExchange& dx) override;
    bool OnInitDialog() override;
    void OnCancel() override;

private:
    // The values the caller gave, put back by Cancel.
    struct Given {
        int equal, right, left, opposite;
        double distance;
    };
    Given m_given{};

    // Right and left behave as a pair: the clicked one ends up checked.
    void SetSide(int right);
};
