/*
 * Builds the common frame of the filter settings dialogs: a subclass fills the group from
 * BeginFrame, hands it to EndFrame, and from its OnInitDialog calls InitPreview, which puts the
 * trace window and selector over the placeholders EndFrame made and draws the first preview
 * through the subclass's UpdatePreview. Selector messages reach OnMessage and change
 * m_nCurrentTrace. Edits registered with WhenLeft share one focusChanged connection and the
 * m_bInKillFocus guard. The preview block is read from g_previewIn with g_previewInfo, and results
 * go to g_previewOut, or fall back to the input when Apply says false.
 */
#include "filtersettingsdlg.h"

#include "filter.h"
#include "filtermanager.h"
#include "tracewindow.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>

// Without g_previewInfo the defaults still give the selector and TraceIndex a range to work with.
CFilterSettingsDialog::CFilterSettingsDialog(QWidget* parent) : platform::DataDialog(parent)
{
    m_nSamples = g_previewInfo ? g_previewInfo->samples : 4096;
    m_nTraces = g_previewInfo ? g_previewInfo->traces : 1000000;
}

CFilterSettingsDialog::~CFilterSettingsDialog()
{
    // Focus changes while the dialog comes down must not reach the handlers.
    disconnect(m_focusConnection);
}

bool CFilterSettingsDialog::CanShow()
{
    // A plain QCoreApplication fails the cast, so a run without a GUI gets false and no widgets
    // are made.
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

QGroupBox* CFilterSettingsDialog::BeginFrame(const char* caption)
{
    if (caption)
        setWindowTitle(QString::fromLatin1(caption));
    // The group is parented to the dialog; the caller gives it a grid and passes it on to
    // EndFrame.
    return new QGroupBox(QStringLiteral("Settings"), this);
}

QLineEdit* CFilterSettingsDialog::NewEdit(QWidget* parent, int digits)
{
    auto* edit = new QLineEdit(parent);
    // The width is that of `digits` zeros in the edit's font plus 12 pixels, so the default of 10
    // allows ten zero widths plus 12.
    edit->setMaximumWidth(edit->fontMetrics().horizontalAdvance(QString(digits, QLatin1Char('0'))) + 12);
    return edit;
}

void CFilterSettingsDialog::AddRow(QGridLayout* grid, int row, const char* label, QWidget* control, const char* unit)
{
    // Labels are parented to the widget the grid is set on, so the grid must already be installed
    // on the settings group.
    QWidget* group = grid->parentWidget();
    auto* text = new QLabel(QString::fromLatin1(label), group);
    // The buddy lets the label's "&" mnemonic move the focus to the control.
    text->setBuddy(control);
    grid->addWidget(text, row, 0);
    grid->addWidget(control, row, 1);
    if (unit)
        grid->addWidget(new QLabel(QString::fromLatin1(unit), group), row, 2);
}

QHBoxLayout* CFilterSettingsDialog::EndFrame(QGroupBox* settings, const char* okText)
{
    // The placeholders only reserve room, at least 200 wide for the selector and 160 by 300 for
    // the trace, which InitPreview later covers, so EndFrame must run first.
    m_selectorPlaceholder = new QWidget(this);
    m_selectorPlaceholder->setMinimumWidth(200);
    m_tracePlaceholder = new QWidget(this);
    m_tracePlaceholder->setMinimumSize(160, 300);
    CreateButtons(okText);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_okButton);
    buttons->addWidget(m_cancelButton);

    auto* left = new QVBoxLayout;
    left->addWidget(settings);
    left->addWidget(m_selectorPlaceholder);
    left->addStretch(1);
    left->addLayout(buttons);
    // Given the dialog as parent, this becomes its top layout; stretch 1 gives all spare width to
    // the trace preview.
    auto* top = new QHBoxLayout(this);
    top->addLayout(left);
    top->addWidget(m_tracePlaceholder, 1);
    return top;
}

void CFilterSettingsDialog::CreateButtons(const char* okText)
{
    m_okButton = new QPushButton(QString::fromLatin1(okText), this);
    m_cancelButton = new QPushButton(QStringLiteral("&Cancel"), this);
    m_okButton->setDefault(true);
    // Without click focus a click on OK or Cancel leaves the focus in the edit, so focusChanged
    // does not fire and no leave handler runs.
    m_okButton->setFocusPolicy(Qt::TabFocus);
    m_cancelButton->setFocusPolicy(Qt::TabFocus);
    connect(m_okButton, &QPushButton::clicked, this, &CFilterSettingsDialog::accept);
    connect(m_cancelButton, &QPushButton::clicked, this, &CFilterSettingsDialog::reject);
}

bool CFilterSettingsDialog::InitPreview(CTraceWindow& window, std::initializer_list<QWidget*> controls,
                                        bool enabledWithoutTraces)
{
    // CreateOver needs the placeholder EndFrame made.
    window.CreateOver(m_tracePlaceholder, this);
    if (!enabledWithoutTraces)
        window.setEnabled(m_nTraces > 0);
    m_traceSelector.CreateOver(m_selectorPlaceholder, this);
    m_traceSelector.SetRange(0, m_nTraces - 1);
    // Each control is chained after the previous one, then the slider, OK and Cancel follow the
    // last control; with an empty list the chain starts at the slider.
    QWidget* previous = nullptr;
    for (QWidget* control : controls) {
        if (previous)
            setTabOrder(previous, control);
        previous = control;
    }
    for (QWidget* next : {static_cast<QWidget*>(m_traceSelector.m_slider), static_cast<QWidget*>(m_okButton),
                          static_cast<QWidget*>(m_cancelButton)}) {
        if (previous)
            setTabOrder(previous, next);
        previous = next;
    }
    // The subclass's OnInitDialog has loaded its values before calling, so this first preview uses
    // them.
    UpdatePreview();
    return true;
}

void CFilterSettingsDialog::WhenLeft(QWidget* edit, std::function<void()> handler)
{
    // One connection serves every registered edit; the destructor cuts it.
    if (!m_focusConnection)
        m_focusConnection =
            connect(qApp, &QApplication::focusChanged, this, &CFilterSettingsDialog::OnFocusChanged);
    // Registering an edit twice keeps both entries, but only the first is ever run.
    m_leaveHandlers.emplace_back(edit, std::move(handler));
}

void CFilterSettingsDialog::OnFocusChanged(QWidget* old, QWidget* now)
{
    // Only a move to another control of this dialog counts as leaving an edit: not one
    // to a message box or another window, nor the dialog closing, and not while a
    // refusal puts the focus back. Seen once the focus has moved, so a refusal's box
    // never opens in the middle of the move.
    if (m_bInKillFocus || !isVisible() || !now || !isAncestorOf(now))
        return;
    // At most one handler runs per focus change, the first registered for `old`.
    for (const auto& [edit, handler] : m_leaveHandlers) {
        if (edit != old)
            continue;
        m_bInKillFocus = true;
        handler();
        m_bInKillFocus = false;
        return;
    }
}

platform::LRESULT CFilterSettingsDialog::OnMessage(std::uint32_t msg, platform::WPARAM wParam,
                                                   platform::LPARAM lParam)
{
    switch (msg) {
    case UM_MARKER_MOVED: return OnMarkerMoved(wParam, lParam);
    case UM_TRACE_SELECTED: return OnTraceSelected(wParam, lParam);
    default: return 0;
    }
}

platform::LRESULT CFilterSettingsDialog::OnTraceSelected(platform::WPARAM wParam, platform::LPARAM)
{
    m_nCurrentTrace = TraceIndex(wParam);
    UpdatePreview();
    return 0;
}

platform::LRESULT CFilterSettingsDialog::OnMarkerMoved(platform::WPARAM, platform::LPARAM)
{
    return 0;
}

int CFilterSettingsDialog::TraceIndex(platform::WPARAM wParam) const
{
    const auto trace = static_cast<std::intptr_t>(wParam);
    // Example: with 100 traces, wParam 150 gives 99 and a negative value gives 0; with no traces
    // every value gives 0.
    return static_cast<int>(std::clamp<std::intptr_t>(trace, 0, m_nTraces > 0 ? m_nTraces - 1 : 0));
}

const float* CFilterSettingsDialog::TraceOf(const float* block, int trace)
{
    // The range is checked against g_previewInfo, not m_nTraces, which may hold the 1000000
    // default.
    if (!block || BlockSize(g_previewInfo) == 0 || trace < 0 || trace >= g_previewInfo->traces)
        return nullptr;
    // Traces lie one after another, `samples` floats each: trace 3 of 4096 samples starts at
    // element 12288.
    return block + static_cast<std::size_t>(trace) * static_cast<std::size_t>(g_previewInfo->samples);
}

const float* CFilterSettingsDialog::FilterCurrentTrace(CFilter& filter) const
{
    const float* trace = TraceOf(g_previewIn, m_nCurrentTrace);
    if (!trace || !g_previewOut)
        return nullptr;
    // A copy of the info saying one trace makes Apply filter only the current trace into
    // g_previewOut.
    MeasureInfo one = *g_previewInfo;
    one.traces = 1;
    return filter.Apply(trace, g_previewOut, &one) ? g_previewOut : trace;
}

void CFilterSettingsDialog::FilterBlock(CFilter* filter)
{
    // Cleared first, so a missing filter or block leaves null, which TraceOf and then ShowTrace
    // turn into no trace.
    m_pFiltered = nullptr;
    if (filter && g_previewIn && g_previewOut && BlockSize(g_previewInfo) > 0)
        m_pFiltered = filter->Apply(g_previewIn, g_previewOut, g_previewInfo) ? g_previewOut : g_previewIn;
}

void CFilterSettingsDialog::ShowFilteredTrace(CTraceWindow& window)
{
    ShowTrace(window, TraceOf(m_pFiltered, m_nCurrentTrace));
}

void CFilterSettingsDialog::ShowTrace(CTraceWindow& window, const float* samples)
{
    // The window is given m_nSamples as the length, so `samples` must hold at least that many
    // floats.
    window.SetTrace(samples, m_nSamples);
    window.Redraw();
}
