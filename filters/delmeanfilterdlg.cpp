#include "delmeanfilterdlg.h"

#include "filtermanager.h"
#include "platform/gui/guimessagebox.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdint>

bool CDelMeanFilter::Edit(platform::WindowHandle parent)
{
    // Without a GUI there is nobody to ask: the edit counts as cancelled.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return false;
    CDelMeanFilterDialog dialog(platform::WidgetFromHandle(parent));
    dialog.m_filter = *this;
    if (dialog.DoModal() != platform::IDOK)
        return false;
    *this = dialog.m_filter;
    return true;
}

CDelMeanFilterDialog::CDelMeanFilterDialog(QWidget* parent) : platform::DataDialog(parent)
{
    m_nSamples = g_previewInfo ? g_previewInfo->samples : 4096;
    m_nTraces = g_previewInfo ? g_previewInfo->traces : 1000000;
    BuildControls();
}

CDelMeanFilterDialog::~CDelMeanFilterDialog()
{
    // Focus changes while the dialog comes down must not reach the handlers.
    disconnect(m_focusConnection);
}

void CDelMeanFilterDialog::BuildControls()
{
    setWindowTitle(QStringLiteral("Delete mean trace filter settings"));

    auto* settings = new QGroupBox(QStringLiteral("Settings"), this);
    m_checkEntire = new QCheckBox(QStringLiteral("Use &entire data set"), settings);
    // Like the buttons, a click leaves the focus in the edit: one validation per click.
    m_checkEntire->setFocusPolicy(Qt::TabFocus);
    m_editFirst = new QLineEdit(settings);
    m_editLast = new QLineEdit(settings);
    auto* firstLabel = new QLabel(QStringLiteral("&First trace :"), settings);
    auto* lastLabel = new QLabel(QStringLiteral("&Last trace :"), settings);
    firstLabel->setBuddy(m_editFirst);
    lastLabel->setBuddy(m_editLast);
    const int editWidth = m_editFirst->fontMetrics().horizontalAdvance(QStringLiteral("0000000000")) + 12;
    m_editFirst->setMaximumWidth(editWidth);
    m_editLast->setMaximumWidth(editWidth);
    auto* grid = new QGridLayout(settings);
    grid->addWidget(m_checkEntire, 0, 0, 1, 3);
    grid->addWidget(firstLabel, 1, 0);
    grid->addWidget(m_editFirst, 1, 1);
    grid->addWidget(lastLabel, 2, 0);
    grid->addWidget(m_editLast, 2, 1);
    grid->setColumnStretch(2, 1);

    m_selectorPlaceholder = new QWidget(this);
    m_selectorPlaceholder->setMinimumWidth(200);
    m_tracePlaceholder = new QWidget(this);
    m_tracePlaceholder->setMinimumSize(160, 300);

    m_okButton = new QPushButton(QStringLiteral("&OK"), this);
    m_cancelButton = new QPushButton(QStringLiteral("&Cancel"), this);
    m_okButton->setDefault(true);
    // A click on a button leaves the focus in the edit: OK validates once, Cancel never.
    m_okButton->setFocusPolicy(Qt::TabFocus);
    m_cancelButton->setFocusPolicy(Qt::TabFocus);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_okButton);
    buttons->addWidget(m_cancelButton);

    auto* left = new QVBoxLayout;
    left->addWidget(settings);
    left->addWidget(m_selectorPlaceholder);
    left->addStretch(1);
    left->addLayout(buttons);
    auto* top = new QHBoxLayout(this);
    top->addLayout(left);
    top->addWidget(m_tracePlaceholder, 1);

    connect(m_okButton, &QPushButton::clicked, this, &CDelMeanFilterDialog::accept);
    connect(m_cancelButton, &QPushButton::clicked, this, &CDelMeanFilterDialog::reject);
    connect(m_checkEntire, &QCheckBox::clicked, this, &CDelMeanFilterDialog::OnUseEntireDataSet);
    m_focusConnection = connect(qApp, &QApplication::focusChanged, this, &CDelMeanFilterDialog::OnFocusChanged);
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
    m_traceWindow.CreateOver(m_tracePlaceholder, this);
    m_traceWindow.setEnabled(m_nTraces > 0);
    m_traceSelector.CreateOver(m_selectorPlaceholder, this);
    m_traceSelector.SetRange(0, m_nTraces - 1);
    EnableEdits();
    setTabOrder(m_checkEntire, m_editFirst);
    setTabOrder(m_editFirst, m_editLast);
    setTabOrder(m_editLast, m_traceSelector.m_slider);
    setTabOrder(m_traceSelector.m_slider, m_okButton);
    setTabOrder(m_okButton, m_cancelButton);
    UpdatePreview();
    return true;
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

void CDelMeanFilterDialog::ShowTrace()
{
    const float* trace = nullptr;
    if (m_pFiltered && m_nCurrentTrace >= 0 && m_nCurrentTrace < g_previewInfo->traces)
        trace = m_pFiltered +
                static_cast<std::size_t>(m_nCurrentTrace) * static_cast<std::size_t>(g_previewInfo->samples);
    m_traceWindow.SetTrace(trace, m_nSamples);
    m_traceWindow.Redraw();
}

void CDelMeanFilterDialog::UpdatePreview()
{
    m_filter.m_bEntireDataSet = m_bEntireDataSet;
    if (!m_bEntireDataSet) {
        m_filter.m_nFirst = m_nFirst;
        m_filter.m_nLast = m_nLast;
    }
    m_pFiltered = nullptr;
    if (g_previewIn && g_previewOut && BlockSize(g_previewInfo) > 0)
        m_pFiltered = m_filter.Apply(g_previewIn, g_previewOut, g_previewInfo) ? g_previewOut : g_previewIn;
    ShowTrace();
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
    if (!UpdateData(true))
        return;
    KeepInOrder(m_editFirst);
    UpdateData(false);
    UpdatePreview();
}

void CDelMeanFilterDialog::OnKillFocusLast()
{
    if (!UpdateData(true))
        return;
    KeepInOrder(m_editLast);
    UpdateData(false);
    UpdatePreview();
}

platform::LRESULT CDelMeanFilterDialog::OnTraceSelected(platform::WPARAM wParam, platform::LPARAM)
{
    const auto trace = static_cast<std::intptr_t>(wParam);
    m_nCurrentTrace = static_cast<int>(std::clamp<std::intptr_t>(trace, 0, LastTrace()));
    UpdatePreview();
    return 0;
}

platform::LRESULT CDelMeanFilterDialog::OnMessage(std::uint32_t msg, platform::WPARAM wParam,
                                                  platform::LPARAM lParam)
{
    return msg == UM_TRACE_SELECTED ? OnTraceSelected(wParam, lParam) : 0;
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

void CDelMeanFilterDialog::OnFocusChanged(QWidget* old, QWidget* now)
{
    // Only a move to another control of this dialog counts as leaving an edit: not one
    // to a message box or another window, and not while a refusal puts the focus back.
    if (m_bInKillFocus || !isVisible() || !now || !isAncestorOf(now) || (old != m_editFirst && old != m_editLast))
        return;
    m_bInKillFocus = true;
    if (old == m_editFirst)
        OnKillFocusFirst();
    else
        OnKillFocusLast();
    m_bInKillFocus = false;
}
