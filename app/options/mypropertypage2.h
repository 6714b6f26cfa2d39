#pragma once

#include "platform/gui/datadlg.h"

#include <cstdint>
#include <string>

class AppSettings;
class QButtonGroup;
class QGroupBox;
class QLineEdit;
class QRadioButton;

// Page "General" of the Options sheet. The unit chosen here reaches the settings when
// the page is left, so that "GPR Profiles" shows the velocity in it; Cancel puts the
// old unit back.
class CMyPropertyPage2 : public platform::DataDialog {
    Q_OBJECT
public:
    explicit CMyPropertyPage2(AppSettings& settings, QWidget* parent = nullptr);

    bool OnKillActive();
    // The sheet's Cancel.
    void OnCancel() override;

    int m_nOldUnits = 0;
    std::uint8_t m_bCoordSystemEditable = 1;
    QGroupBox* m_wndCoordGroup = nullptr;
    QRadioButton* m_wndLeftHanded = nullptr;
    QRadioButton* m_wndRightHanded = nullptr;
    QLineEdit* m_wndTitle = nullptr;
    QRadioButton* m_wndEastingFirst = nullptr;
    QRadioButton* m_wndNorthingFirst = nullptr;
    int m_nUnits = -1;
    int m_nTitleFlag = -1;
    std::string m_strTitleText;
    int m_nOrientation = 0;
    int m_nCoordOrder = 0;

    QButtonGroup* m_groupUnits = nullptr;
    QButtonGroup* m_groupTitleFlag = nullptr;
    QButtonGroup* m_groupOrientation = nullptr;
    QButtonGroup* m_groupCoordOrder = nullptr;

protected:
    void DoDataExchange(platform::DataExchange& dx) override;
    bool OnInitDialog() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    AppSettings* m_pSettings;
};
