/*
 * Builds the modal Options dialog: three pages in a tab widget, with OK and Cancel below. Each tab
 * switch runs the leaving page's check (KillActive) and then the entering page's setup
 * (SetActive). If the check fails, the old tab is put back. DoModal resets the result, sets up the
 * page shown first and runs the event loop. accept closes only when the current page passes its
 * check, and reject gives page 2 its cancel call before closing.
 */
#include "app/options/mypropertysheet.h"

#include "platform/core/messagebox.h"
#include "platform/gui/dataexchange.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

CMyPropertySheet::CMyPropertySheet(AppSettings& settings, QWidget* parent)
    : QDialog(parent), m_page1(settings, this), m_page2(settings, this), m_page3(this)
{
    setWindowTitle(QStringLiteral("Options"));
    m_tabs = new QTabWidget(this);
    // "General" comes first and is the page shown at the start.
    m_tabs->addTab(&m_page2, m_page2.windowTitle());
    m_tabs->addTab(&m_page1, m_page1.windowTitle());
    m_tabs->addTab(&m_page3, m_page3.windowTitle());
    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &CMyPropertySheet::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &CMyPropertySheet::reject);
    connect(m_tabs, &QTabWidget::currentChanged, this, &CMyPropertySheet::OnPageChanged);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addWidget(m_buttons);
}

int CMyPropertySheet::DoModal()
{
    // Starting from IDCANCEL means that any close other than OK reports cancel.
    m_nResult = platform::IDCANCEL;
    // OnPageChanged uses m_nActive to find the page being left, so it must hold the shown tab
    // before exec starts.
    m_nActive = m_tabs->currentIndex();
    SetActive(m_tabs->currentWidget());
    exec();
    return m_nResult;
}

void CMyPropertySheet::SetActive(QWidget* page)
{
    if (page == &m_page1)
        m_page1.OnSetActive();
    else if (auto* dialog = qobject_cast<platform::DataDialog*>(page))
        dialog->InitDialog();
}

bool CMyPropertySheet::KillActive(QWidget* page)
{
    if (page == &m_page1)
        return m_page1.OnKillActive();
    if (page == &m_page2)
        return m_page2.OnKillActive();
    // Page 3 has no leave hook: reading its edits back is its only check.
    if (page == &m_page3)
        return m_page3.UpdateData(true);
    return true;
}

void CMyPropertySheet::OnPageChanged(int index)
{
    if (m_bSwitching)
        return;
    if (m_nActive >= 0 && m_nActive != index && !KillActive(m_tabs->widget(m_nActive))) {
        // setCurrentIndex emits currentChanged again. The flag makes that nested call return at
        // once instead of running the checks and setup on the restored page.
        m_bSwitching = true;
        m_tabs->setCurrentIndex(m_nActive);
        m_bSwitching = false;
        return;
    }
    m_nActive = index;
    SetActive(m_tabs->widget(index));
}

void CMyPropertySheet::accept()
{
    // OK on a page whose values are refused leaves the dialog open on that page.
    if (!KillActive(m_tabs->currentWidget()))
        return;
    m_nResult = platform::IDOK;
    QDialog::accept();
}

void CMyPropertySheet::reject()
{
    m_page2.OnCancel();
    m_nResult = platform::IDCANCEL;
    QDialog::reject();
}
