#include "delmeanfilterdlg.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>

#include <algorithm>

bool CDelMeanFilterDialog::EditFilter(CFilter& filter, platform::WindowHandle parent)
{
    return EditCopy<CDelMeanFilterDialog, CDelMeanFilter>(filter, parent);
}

CDelMeanFilterDialog::CDelMeanFilterDialog(QWidget* parent) : CFilterSettingsDialog(parent)
{
    QGroupBox* settings = BeginFrame("Delete mean trace filter settings");
    m_checkEntire = new QCheckBox(QStringLiteral("Use &entire data set"), settings);
    // Like the buttons, a click leaves the focus in the edit: one validation per click.
    m_checkEntire->setFocusPolicy(Qt::TabFocus);
    m_editFirst = NewEdit(settings);
    m_editLast = NewEdit(settings);
    auto* grid = new QGridLayout(settings);
    grid->addWidget(m_checkEntire, 0, 0, 1, 3);
    AddRow(grid, 1, "&First trace :", m_editFirst);
    AddRow(grid, 2, "&Last trace :", m_editLast);
    grid->setColumnStretch(2, 1);
    EndFrame(settings);
    connect(m_checkEntire, &QCheckBox::clicked, this, &CDelMeanFilterDialog::OnUseEntireDataSet);
    WhenLeft(m_editFirst, [this] { OnKillFocusFirst(); });
    WhenLeft(m_editLast, [this] { OnKillFocusLast(); });
}

int CDelMeanFilterDialog::LastTrace() const
{
    return std::max(m_nTraces - 1, 0);
}

void CDelMeanFilterDialog::DoDataExchange(platform::DataExchange& dx)
{
    dx.Int(m_editFirst, m_nFirst, 0, LastTrace());
    dx.Int(m_editLast, m_nLast, 0, LastTrace());
    dx.Check(m_checkEntire, m_bEntireDataSet);
}

bool CDelMeanFilterDialog::OnInitDialog()
{
    m_bEntireDataSet = m_filter.m_bEntireDataSet;
    m_nFirst = m_bEntireDataSet ? 0 : m_filter.m_nFirst;
    m_nLast = m_bEntireDataSet ? m_nTraces - 1 : m_filter.m_nLast;
    platform::DataDialog::OnInitDialog();
    EnableEdits();
    return InitPreview(m_traceWindow, {m_checkEntire, m_editFirst, m_editLast});
}

void CDelMeanFilterDialog::EnableEdits()
{
    // Disabling the edit that has the focus moves the focus on; that is not the user
    // leaving the edit.
    const bool inKillFocus = m_bInKillFocus;
    m_bInKillFocus = true;
    m_editFirst->setEnabled(!m_bEntireDataSet);
    m_editLast->setEnabled(!m_bEntireDataSet);
    m_bInKillFocus = inKillFocus;
}

void CDelMeanFilterDialog::KeepInOrder(const QWidget* edited)
{
    if (edited == m_editFirst)
        m_nLast = std::min(std::max(m_nLast, m_nFirst + 1), LastTrace());  // the first may be the last trace
    else if (edited == m_editLast)
        m_nFirst = std::max(std::min(m_nFirst, m_nLast - 1), 0);
}

void CDelMeanFilterDialog::UpdatePreview()
{
    m_filter.m_bEntireDataSet = m_bEntireDataSet;
    if (!m_bEntireDataSet) {
        m_filter.m_nFirst = m_nFirst;
        m_filter.m_nLast = m_nLast;
    }
    FilterBlock(&m_filter);
    ShowFilteredTrace(m_traceWindow);
}

void CDelMeanFilterDialog::OnUseEntireDataSet()
{
    const int wasEntire = m_bEntireDataSet;
    if (!UpdateData(true)) {
        // The refused value stays for the user to mend; the box shows what is previewed.
        m_checkEntire->setChecked(m_bEntireDataSet != 0);
        return;
    }
    if (!wasEntire) {
        // The click left the focus in the edit: keep its value as leaving it would have.
        KeepInOrder(focusWidget());
        m_filter.m_nFirst = m_nFirst;
        m_filter.m_nLast = m_nLast;
    }
    m_filter.m_bEntireDataSet = m_bEntireDataSet;
    m_nFirst = m_bEntireDataSet ? 0 : m_filter.m_nFirst;
    m_nLast = m_bEntireDataSet ? m_nTraces - 1 : m_filter.m_nLast;
    UpdateData(false);
    EnableEdits();
    UpdatePreview();
}

void CDelMeanFilterDialog::OnKillFocusFirst()
{
    CheckRange(m_editFirst);
}

void CDelMeanFilterDialog::OnKillFocusLast()
{
    CheckRange(m_editLast);
}

void CDelMeanFilterDialog::CheckRange(const QWidget* edited)
{
    if (!UpdateData(true))
        return;
    KeepInOrder(edited);
    UpdateData(false);
    UpdatePreview();
}

void CDelMeanFilterDialog::OnOK()
{
    if (!UpdateData(true))
        return;
    // OK straight from an edit (Return) skips leaving it: an empty range becomes the one
    // leaving that edit would have made.
    if (!m_bEntireDataSet && m_nLast < m_nFirst)
        KeepInOrder(focusWidget() == m_editLast ? m_editLast : m_editFirst);
    m_filter.m_bEntireDataSet = m_bEntireDataSet;
    if (!m_bEntireDataSet) {
        m_filter.m_nFirst = m_nFirst;
        m_filter.m_nLast = m_nLast;
    }
    EndDialog(platform::IDOK);
}
