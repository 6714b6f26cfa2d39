#pragma once

#include "platform/gui/datadlg.h"

#include <QString>

class AppSettings;
class QButtonGroup;
class QLabel;
class QLineEdit;
class QToolButton;

// Page "GPR Profiles" of the Options sheet. The sheet holds the velocity in m/us; while
// the page is active it shows it in the unit of the settings.
class CMyPropertyPage1 : public platform::DataDialog {
    Q_OBJECT
public:
    explicit CMyPropertyPage1(AppSettings& settings, QWidget* parent = nullptr);

    // The sheet calls these when the page becomes, or stops being, the shown one; false
    // from OnKillActive keeps the page.
    bool OnSetActive();
    bool OnKillActive();

    // The up and down arrows beside the maximum number of profiles.
    QWidget* m_wndSpin = nullptr;
    int m_nMaxProfile = 4;
    int m_nZeroLevel = 0;
    double m_dVelocity = 0.0;
    double m_dGpsHeight = 0.0;
    int m_nVertScale = -1;
    QString m_strVelocityUnit;
    int m_nProfOrder = -1;
    int m_nProfSize = 0;

    QLineEdit* m_editMaxProfile = nullptr;
    QLineEdit* m_editZeroLevel = nullptr;
    QLineEdit* m_editVelocity = nullptr;
    QLineEdit* m_editGpsHeight = nullptr;
    QLabel* m_labelVelocityUnit = nullptr;
    QToolButton* m_spinUp = nullptr;
    QToolButton* m_spinDown = nullptr;
    QButtonGroup* m_groupVertScale = nullptr;
    QButtonGroup* m_groupProfOrder = nullptr;
    QButtonGroup* m_groupProfSize = nullptr;

protected:
    void DoDataExchange(platform::DataExchange& dx) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // One step of the spin within 1 to 10; the edit's number, or the nearest bound.
    void Step(int delta);

    AppSettings* m_pSettings;
};
