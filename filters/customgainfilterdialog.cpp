#include "customgainfilterdialog.h"

#include "customgainwindow.h"
#include "filtermanager.h"
#include "platform/core/textnumbers.h"
#include "platform/gui/guimessagebox.h"
#include "traceselector.h"
#include "tracewindow.h"

#include <QApplication>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cfloat>
#include <cstdint>

namespace {

// The limits as the filter holds them; beyond a float's range only the largest float.
float ToFloat(double v)
{
    return v > FLT_MAX ? FLT_MAX : v < -FLT_MAX ? -FLT_MAX : static_cast<float>(v);
}

QLabel* BuddyLabel(const char* text, QWidget* buddy, QWidget* parent)
{
    auto* label = new QLabel(QString::fromLatin1(text), parent);
    label->setBuddy(buddy);
    return label;
}

}  // namespace

const CCustomGainFilterDialog::AcceleratorEntry CCustomGainFilterDialog::kAccelerators[8] = {
    {Qt::Key_Down, ID_NEXT_POINT},  {Qt::Key_Up, ID_PREV_POINT},         {Qt::Key_Left, ID_POINT_DOWN},
    {Qt::Key_Right, ID_POINT_UP},   {Qt::Key_Home, ID_POINT_MIN},        {Qt::Key_End, ID_POINT_MAX},
    {Qt::Key_PageDown, ID_POINT_PAGE_DOWN}, {Qt::Key_PageUp, ID_POINT_PAGE_UP},
};

bool CCustomGainFilter::Edit(platform::WindowHandle parent)
{
    // A program without a GUI cannot show the dialog: the edit counts as cancelled.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return false;
    CCustomGainFilterDialog dialog(platform::WidgetFromHandle(parent));
    dialog.m_filter = *this;
    if (dialog.DoModal() != platform::IDOK)
        return false;
    *this = dialog.m_filter;
    return true;
}

CCustomGainFilterDialog::CCustomGainFilterDialog(QWidget* parent) : platform::DataDialog(parent)
{
    m_hAccel = kAccelerators;
    if (g_previewInfo) {
        m_nSamples = g_previewInfo->samples;
        m_nTraces = g_previewInfo->traces;
    }
    BuildControls();
    // Keys reach the table before any control of the dialog sees them; the limits'
    // focus changes come here the same way.
    qApp->installEventFilter(this);
}

CCustomGainFilterDialog::~CCustomGainFilterDialog()
{
    qApp->removeEventFilter(this);
}

void CCustomGainFilterDialog::BuildControls()
{
    setWindowTitle(QStringLiteral("Custom gain filter settings"));

    m_editLower = new QLineEdit(this);
    m_editUpper = new QLineEdit(this);
    const int editWidth = m_editLower->fontMetrics().horizontalAdvance(QStringLiteral("10000000000.0")) + 12;
    m_editLower->setFixedWidth(editWidth);
    m_editUpper->setFixedWidth(editWidth);
    auto* settingsGroup = new QGroupBox(QStringLiteral("Settings"), this);
    auto* settings = new QGridLayout(settingsGroup);
    settings->addWidget(BuddyLabel("&Low limit ", m_editLower, settingsGroup), 0, 0);
    settings->addWidget(m_editLower, 0, 1);
    settings->addWidget(BuddyLabel("&High limit ", m_editUpper, settingsGroup), 1, 0);
    settings->addWidget(m_editUpper, 1, 1);

    auto* infoGroup = new QGroupBox(QStringLiteral("Gain information"), this);
    m_staticSample = new QLabel(QStringLiteral("4096"), infoGroup);
    m_staticGain = new QLabel(QStringLiteral("13.45"), infoGroup);
    const int valueWidth = m_staticGain->fontMetrics().horizontalAdvance(QStringLiteral("10000000000.00"));
    m_staticSample->setMinimumWidth(valueWidth);
    m_staticGain->setMinimumWidth(valueWidth);
    auto* info = new QGridLayout(infoGroup);
    info->addWidget(new QLabel(QStringLiteral("Sample"), infoGroup), 0, 0);
    info->addWidget(m_staticSample, 0, 1);
    info->addWidget(new QLabel(QStringLiteral("Gain"), infoGroup), 1, 0);
    info->addWidget(m_staticGain, 1, 1);
    info->setColumnStretch(1, 1);

    auto* left = new QVBoxLayout;
    left->addWidget(settingsGroup);
    left->addWidget(infoGroup);
    left->addStretch(1);

    // The curve and the trace side by side, both with time running downwards.
    auto* curvePlaceholder = new QWidget(this);
    auto* tracePlaceholder = new QWidget(this);
    curvePlaceholder->setMinimumSize(140, 260);
    tracePlaceholder->setMinimumSize(140, 260);
    auto* pictures = new QHBoxLayout;
    pictures->setSpacing(0);
    pictures->addWidget(curvePlaceholder, 1);
    pictures->addWidget(tracePlaceholder, 1);

    auto* middle = new QHBoxLayout;
    middle->addLayout(left);
    middle->addLayout(pictures, 1);

    auto* selectorPlaceholder = new QWidget(this);
    m_okButton = new QPushButton(QStringLiteral("&OK"), this);
    m_cancelButton = new QPushButton(QStringLiteral("&Cancel"), this);
    m_okButton->setDefault(true);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(selectorPlaceholder, 1);
    bottom->addWidget(m_okButton, 0, Qt::AlignBottom);
    bottom->addWidget(m_cancelButton, 0, Qt::AlignBottom);

    auto* top = new QVBoxLayout(this);
    top->addLayout(middle, 1);
    top->addLayout(bottom);

    m_gainWindow = new CCustomGainWindow;
    m_gainWindow->CreateOver(curvePlaceholder, this);
    m_traceWindow = new CTraceWindow;
    m_traceWindow->CreateOver(tracePlaceholder, this);
    m_traceSelector = new CTraceSelector;
    m_traceSelector->CreateOver(selectorPlaceholder, this);

    setTabOrder(m_editLower, m_editUpper);
    setTabOrder(m_editUpper, m_traceSelector);
    setTabOrder(m_traceSelector, m_okButton);
    setTabOrder(m_okButton, m_cancelButton);

    connect(m_okButton, &QPushButton::clicked, this, &CCustomGainFilterDialog::accept);
    connect(m_cancelButton, &QPushButton::clicked, this, &CCustomGainFilterDialog::reject);
    resize(600, 440);
}

void CCustomGainFilterDialog::DoDataExchange(platform::DataExchange& dx)
{
    dx.Double(m_editUpper, m_dUpper, 0.0, 1e10);
    dx.Double(m_editLower, m_dLower, 0.0, 1e10);
}

bool CCustomGainFilterDialog::OnInitDialog()
{
    m_dUpper = m_filter.m_fUpper;
    m_dLower = m_filter.m_fLower;
    platform::DataDialog::OnInitDialog();
    m_traceWindow->setEnabled(m_nTraces > 0);
    m_traceSelector->SetRange(0, m_nTraces - 1);
    m_gainWindow->setEnabled(m_nTraces > 0);
    // Its notification, handled once the dialog runs, shows the point and the preview.
    m_gainWindow->SetValues(m_filter.m_gain, CCustomGainFilter::kPoints);
    UpdatePreview();
    return true;
}

platform::LRESULT CCustomGainFilterDialog::OnMessage(std::uint32_t msg, platform::WPARAM wParam, platform::LPARAM)
{
    if (msg == UM_MARKER_MOVED)
        OnCurveChanged();
    else if (msg == UM_TRACE_SELECTED)
        OnTraceSelected(wParam);
    return 0;
}

bool CCustomGainFilterDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        // Only keys meant for this dialog: not those of a message box over it.
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && widget->window() == this && PreTranslateMessage(static_cast<QKeyEvent*>(event)))
            return true;
    } else if (event->type() == QEvent::FocusOut && (watched == m_editUpper || watched == m_editLower)) {
        // OK checks the values itself and Cancel drops them, so a refusal on the way to
        // either button would only show a second box or stop the Cancel. Switching to
        // another window leaves the edit as it is until the focus really moves on.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        QWidget* next = QApplication::focusWidget();
        if (next == m_okButton || next == m_cancelButton)
            m_pLeftForButton = static_cast<QLineEdit*>(watched);
        else if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            if (watched == m_editUpper)
                OnKillFocusUpper();
            else
                OnKillFocusLower();
        }
    }
    return platform::DataDialog::eventFilter(watched, event);
}

bool CCustomGainFilterDialog::PreTranslateMessage(QKeyEvent* event)
{
    if (!m_hAccel)
        return false;
    QWidget* focus = QApplication::focusWidget();
    // The selector's slider keeps its own keys.
    if (focus && (focus == m_traceSelector || m_traceSelector->isAncestorOf(focus)))
        return false;
    return TranslateAccelerator(event);
}

bool CCustomGainFilterDialog::TranslateAccelerator(QKeyEvent* event)
{
    if ((event->modifiers() & ~Qt::KeyboardModifiers(Qt::KeypadModifier)) != Qt::NoModifier)
        return false;
    for (const AcceleratorEntry& entry : kAccelerators) {
        if (entry.key == event->key()) {
            OnCommand(entry.command);
            return true;
        }
    }
    return false;
}

void CCustomGainFilterDialog::OnCommand(unsigned id)
{
    switch (id) {
    case ID_NEXT_POINT: OnNextPoint(); break;
    case ID_PREV_POINT: OnPrevPoint(); break;
    case ID_POINT_DOWN: OnPointDown(); break;
    case ID_POINT_UP: OnPointUp(); break;
    case ID_POINT_MIN: OnPointMin(); break;
    case ID_POINT_MAX: OnPointMax(); break;
    default: break;  // Page Up and Page Down are taken and do nothing
    }
}

void CCustomGainFilterDialog::KeepLimitsInOrder(bool upperTyped)
{
    if (m_dLower > m_dUpper) {
        if (upperTyped)
            m_dLower = m_dUpper;
        else
            m_dUpper = m_dLower;
    }
}

void CCustomGainFilterDialog::OnKillFocusUpper()
{
    // A refused value puts the focus back, which must not check it a second time.
    if (m_bInKillFocus || m_bEnding)
        return;
    m_bInKillFocus = true;
    if (UpdateData(true)) {
        KeepLimitsInOrder(true);
        m_pLeftForButton = nullptr;
        UpdateData(false);
        ShowPointInfo();
        UpdatePreview();
    }
    m_bInKillFocus = false;
}

void CCustomGainFilterDialog::OnKillFocusLower()
{
    if (m_bInKillFocus || m_bEnding)
        return;
    m_bInKillFocus = true;
    if (UpdateData(true)) {
        KeepLimitsInOrder(false);
        m_pLeftForButton = nullptr;
        UpdateData(false);
        ShowPointInfo();
        UpdatePreview();
    }
    m_bInKillFocus = false;
}

void CCustomGainFilterDialog::OnNextPoint()
{
    m_gainWindow->Select(m_gainWindow->GetSelected() + 1);
    ShowPointInfo();
}

void CCustomGainFilterDialog::OnPrevPoint()
{
    m_gainWindow->Select(m_gainWindow->GetSelected() - 1);
    ShowPointInfo();
}

void CCustomGainFilterDialog::OnPointDown()
{
    const int k = m_gainWindow->GetSelected();
    m_gainWindow->SetValue(k, static_cast<double>(m_gainWindow->GetValue(k)) - 0.1);
}

void CCustomGainFilterDialog::OnPointUp()
{
    const int k = m_gainWindow->GetSelected();
    m_gainWindow->SetValue(k, static_cast<double>(m_gainWindow->GetValue(k)) + 0.1);
}

void CCustomGainFilterDialog::OnPointMin()
{
    m_gainWindow->SetValue(m_gainWindow->GetSelected(), 0.0);
}

void CCustomGainFilterDialog::OnPointMax()
{
    m_gainWindow->SetValue(m_gainWindow->GetSelected(), 1.0);
}

void CCustomGainFilterDialog::OnCurveChanged()
{
    // The points stay relative to the limits: equal limits never turn them into 0/0.
    m_gainWindow->GetValues(m_filter.m_gain, CCustomGainFilter::kPoints);
    ShowPointInfo();
    UpdatePreview();
}

void CCustomGainFilterDialog::OnTraceSelected(platform::WPARAM trace)
{
    const std::intptr_t index = static_cast<std::intptr_t>(trace);
    m_nCurrentTrace = static_cast<int>(std::clamp<std::intptr_t>(index, 0, std::max(m_nTraces - 1, 0)));
    UpdatePreview();
}

void CCustomGainFilterDialog::ShowPointInfo()
{
    const int k = std::clamp(m_gainWindow->GetSelected(), 0, CCustomGainFilter::kPoints - 1);
    // A 32nd of the trace per point, as the label has always read (the curve itself
    // spreads the points over 31 intervals).
    const std::int64_t sample = static_cast<std::int64_t>(m_nSamples) * k / 32;
    m_staticSample->setText(QString::fromStdString(platform::Format("%lld", static_cast<long long>(sample))));
    const double gain = m_dLower + static_cast<double>(m_filter.m_gain[k]) * (m_dUpper - m_dLower);
    m_staticGain->setText(QString::fromStdString(platform::Format("%.2lf", static_cast<double>(ToFloat(gain)))));
}

void CCustomGainFilterDialog::UpdatePreview()
{
    m_filter.m_fUpper = ToFloat(m_dUpper);
    m_filter.m_fLower = ToFloat(m_dLower);
    m_filter.BuildCurve(m_nSamples);
    // Without data under edit there is nothing to preview.
    const bool preview = g_previewIn && g_previewOut && g_previewInfo && m_nSamples > 0 &&
                         m_nCurrentTrace >= 0 && m_nCurrentTrace < m_nTraces;
    if (preview) {
        MeasureInfo info = *g_previewInfo;
        info.traces = 1;
        const float* trace = g_previewIn + static_cast<std::size_t>(m_nCurrentTrace) * static_cast<std::size_t>(m_nSamples);
        m_filter.Apply(trace, g_previewOut, &info);
        m_traceWindow->SetTrace(g_previewOut, m_nSamples);
    } else {
        m_traceWindow->SetTrace(nullptr, 0);
    }
    m_traceWindow->Redraw();
}

void CCustomGainFilterDialog::OnOK()
{
    if (!UpdateData(true))
        return;
    // Return in a limit's edit, or a click on OK straight from it, ends the dialog
    // without the edit's own check; the limits are kept in order as that would have.
    QWidget* focus = focusWidget();
    QLineEdit* typed = focus == m_editUpper || focus == m_editLower ? static_cast<QLineEdit*>(focus) : m_pLeftForButton;
    if (typed)
        KeepLimitsInOrder(typed == m_editUpper);
    m_filter.m_fLower = ToFloat(m_dLower);
    m_filter.m_fUpper = ToFloat(m_dUpper);
    m_bEnding = true;
    EndDialog(platform::IDOK);
}

void CCustomGainFilterDialog::OnCancel()
{
    m_bEnding = true;
    platform::DataDialog::OnCancel();
}
