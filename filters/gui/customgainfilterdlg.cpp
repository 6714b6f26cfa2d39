#include "customgainfilterdlg.h"

#include "platform/core/textnumbers.h"

#include <QApplication>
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

}  // namespace

const CCustomGainFilterDialog::AcceleratorEntry CCustomGainFilterDialog::kAccelerators[8] = {
    {Qt::Key_Down, ID_NEXT_POINT},  {Qt::Key_Up, ID_PREV_POINT},         {Qt::Key_Left, ID_POINT_DOWN},
    {Qt::Key_Right, ID_POINT_UP},   {Qt::Key_Home, ID_POINT_MIN},        {Qt::Key_End, ID_POINT_MAX},
    {Qt::Key_PageDown, ID_POINT_PAGE_DOWN}, {Qt::Key_PageUp, ID_POINT_PAGE_UP},
};

bool CCustomGainFilterDialog::EditFilter(CFilter& filter, platform::WindowHandle parent)
{
    return EditCopy<CCustomGainFilterDialog, CCustomGainFilter>(filter, parent);
}

CCustomGainFilterDialog::CCustomGainFilterDialog(QWidget* parent) : CFilterSettingsDialog(parent)
{
    m_hAccel = kAccelerators;
    BuildControls();
    // Keys reach the table before any control of the dialog sees them.
    qApp->installEventFilter(this);
}

CCustomGainFilterDialog::~CCustomGainFilterDialog()
{
    qApp->removeEventFilter(this);
}

void CCustomGainFilterDialog::BuildControls()
{
    m_editLower = new QLineEdit(this);
    m_editUpper = new QLineEdit(this);
    const int editWidth = m_editLower->fontMetrics().horizontalAdvance(QStringLiteral("10000000000.0")) + 12;
    m_editLower->setFixedWidth(editWidth);
    m_editUpper->setFixedWidth(editWidth);
    QGroupBox* settingsGroup = BeginFrame("Custom gain filter settings");
    auto* settings = new QGridLayout(settingsGroup);
    AddRow(settings, 0, "&Low limit ", m_editLower);
    AddRow(settings, 1, "&High limit ", m_editUpper);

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
    m_tracePlaceholder = new QWidget(this);
    curvePlaceholder->setMinimumSize(140, 260);
    m_tracePlaceholder->setMinimumSize(140, 260);
    auto* pictures = new QHBoxLayout;
    pictures->setSpacing(0);
    pictures->addWidget(curvePlaceholder, 1);
    pictures->addWidget(m_tracePlaceholder, 1);

    auto* middle = new QHBoxLayout;
    middle->addLayout(left);
    middle->addLayout(pictures, 1);

    m_selectorPlaceholder = new QWidget(this);
    CreateButtons();
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_selectorPlaceholder, 1);
    bottom->addWidget(m_okButton, 0, Qt::AlignBottom);
    bottom->addWidget(m_cancelButton, 0, Qt::AlignBottom);

    auto* top = new QVBoxLayout(this);
    top->addLayout(middle, 1);
    top->addLayout(bottom);

    m_gainWindow.CreateOver(curvePlaceholder, this);
    m_traceWindow.CreateOver(m_tracePlaceholder, this);
    m_traceSelector.CreateOver(m_selectorPlaceholder, this);

    setTabOrder(m_editLower, m_editUpper);
    setTabOrder(m_editUpper, &m_traceSelector);
    setTabOrder(&m_traceSelector, m_okButton);
    setTabOrder(m_okButton, m_cancelButton);

    WhenLeft(m_editUpper, [this] { OnLeaveLimit(m_editUpper); });
    WhenLeft(m_editLower, [this] { OnLeaveLimit(m_editLower); });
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
    m_traceWindow.setEnabled(m_nTraces > 0);
    m_traceSelector.SetRange(0, m_nTraces - 1);
    m_gainWindow.setEnabled(m_nTraces > 0);
    // Its notification, handled once the dialog runs, shows the point and the preview.
    m_gainWindow.SetValues(m_filter.m_gain, CCustomGainFilter::kPoints);
    UpdatePreview();
    return true;
}

platform::LRESULT CCustomGainFilterDialog::OnMarkerMoved(platform::WPARAM, platform::LPARAM)
{
    OnCurveChanged();
    return 0;
}

bool CCustomGainFilterDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        // Only keys meant for this dialog: not those of a message box over it.
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && widget->window() == this && PreTranslateMessage(static_cast<QKeyEvent*>(event)))
            return true;
    }
    return CFilterSettingsDialog::eventFilter(watched, event);
}

bool CCustomGainFilterDialog::PreTranslateMessage(QKeyEvent* event)
{
    if (!m_hAccel)
        return false;
    QWidget* focus = QApplication::focusWidget();
    // The selector's slider keeps its own keys.
    if (focus && (focus == &m_traceSelector || m_traceSelector.isAncestorOf(focus)))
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

void CCustomGainFilterDialog::OnLeaveLimit(QLineEdit* edit)
{
    // OK checks the values itself and Cancel drops them, so a refusal on the way to
    // either button would only show a second box or stop the Cancel.
    QWidget* next = QApplication::focusWidget();
    if (next == m_okButton || next == m_cancelButton)
        m_pLeftForButton = edit;
    else if (edit == m_editUpper)
        OnKillFocusUpper();
    else
        OnKillFocusLower();
}

void CCustomGainFilterDialog::OnKillFocusUpper()
{
    CheckLimits(true);
}

void CCustomGainFilterDialog::OnKillFocusLower()
{
    CheckLimits(false);
}

void CCustomGainFilterDialog::CheckLimits(bool upperTyped)
{
    if (!UpdateData(true))
        return;
    KeepLimitsInOrder(upperTyped);
    m_pLeftForButton = nullptr;
    UpdateData(false);
    ShowPointInfo();
    UpdatePreview();
}

void CCustomGainFilterDialog::OnNextPoint()
{
    m_gainWindow.Select(m_gainWindow.GetSelected() + 1);
    ShowPointInfo();
}

void CCustomGainFilterDialog::OnPrevPoint()
{
    m_gainWindow.Select(m_gainWindow.GetSelected() - 1);
    ShowPointInfo();
}

void CCustomGainFilterDialog::OnPointDown()
{
    const int k = m_gainWindow.GetSelected();
    m_gainWindow.SetValue(k, static_cast<double>(m_gainWindow.GetValue(k)) - 0.1);
}

void CCustomGainFilterDialog::OnPointUp()
{
    const int k = m_gainWindow.GetSelected();
    m_gainWindow.SetValue(k, static_cast<double>(m_gainWindow.GetValue(k)) + 0.1);
}

void CCustomGainFilterDialog::OnPointMin()
{
    m_gainWindow.SetValue(m_gainWindow.GetSelected(), 0.0);
}

void CCustomGainFilterDialog::OnPointMax()
{
    m_gainWindow.SetValue(m_gainWindow.GetSelected(), 1.0);
}

void CCustomGainFilterDialog::OnCurveChanged()
{
    // The points stay relative to the limits: equal limits never turn them into 0/0.
    m_gainWindow.GetValues(m_filter.m_gain, CCustomGainFilter::kPoints);
    ShowPointInfo();
    UpdatePreview();
}

void CCustomGainFilterDialog::ShowPointInfo()
{
    const int k = std::clamp(m_gainWindow.GetSelected(), 0, CCustomGainFilter::kPoints - 1);
    // The label reads a 32nd of the trace per point: point k stands for the k-th of 32
    // equal stretches of the trace (the curve itself spreads the points over 31
    // intervals).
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
    const float* shown = FilterCurrentTrace(m_filter);
    m_traceWindow.SetTrace(shown, shown ? m_nSamples : 0);
    m_traceWindow.Redraw();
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
    EndDialog(platform::IDOK);
}
