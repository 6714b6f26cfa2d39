#pragma once

#include "app/options/mypropertypage1.h"
#include "app/options/mypropertypage2.h"
#include "app/options/mypropertypage3.h"
#include "app/options/optionsradiobox.h"

#include <QDialog>

#include <initializer_list>

class AppSettings;
class QButtonGroup;
class QDialogButtonBox;
class QGroupBox;
class QTabWidget;

namespace platform {
class DataExchange;
}

// The modal Options sheet: pages "General", "GPR Profiles" and "Markers" over copies of
// the settings, which the caller fills before and reads back after OK. A page refuses
// to be left while a value on it is wrong.
class CMyPropertySheet : public QDialog {
    Q_OBJECT
public:
    explicit CMyPropertySheet(AppSettings& settings, QWidget* parent = nullptr);

    // IDOK or IDCANCEL.
    int DoModal();

    QTabWidget* TabWidget() const { return m_tabs; }
    QDialogButtonBox* Buttons() const { return m_buttons; }

    void accept() override;
    void reject() override;

    CMyPropertyPage1 m_page1;
    CMyPropertyPage2 m_page2;
    CMyPropertyPage3 m_page3;

private:
    void OnPageChanged(int index);
    // The page's leave checks; true for pages without any.
    bool KillActive(QWidget* page);
    void SetActive(QWidget* page);

    QTabWidget* m_tabs;
    QDialogButtonBox* m_buttons;
    int m_nActive = -1;
    bool m_bSwitching = false;
    int m_nResult = platform::IDCANCEL;
};
