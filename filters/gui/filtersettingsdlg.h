#pragma once

#include "platform/core/messagetarget.h"
#include "platform/gui/datadlg.h"
#include "platform/gui/guimessagebox.h"
#include "traceselector.h"

#include <QMetaObject>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

class CFilter;
class CTraceWindow;
class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QLineEdit;
class QPushButton;

// Base of the filter settings dialogs: the size of the preview block, the frame around
// the settings (trace selector, OK and Cancel beside the trace preview), the user
// leaving an edit, and filtering the preview block into g_previewOut.
class CFilterSettingsDialog : public platform::DataDialog, public platform::MessageTarget {
    Q_OBJECT

public:
    // Takes the preview block's size; 4096 samples by 1000000 traces without one.
    explicit CFilterSettingsDialog(QWidget* parent = nullptr);
    ~CFilterSettingsDialog() override;

    // UM_TRACE_SELECTED and UM_MARKER_MOVED go to the handlers below; others give 0.
    platform::LRESULT OnMessage(std::uint32_t msg, platform::WPARAM wParam, platform::LPARAM lParam) override;
    // By default the chosen trace, kept within the block, is filtered and shown anew.
    virtual platform::LRESULT OnTraceSelected(platform::WPARAM wParam, platform::LPARAM lParam);
    virtual platform::LRESULT OnMarkerMoved(platform::WPARAM wParam, platform::LPARAM lParam);
    // Puts the values shown into the filter and redraws the preview.
    virtual void UpdatePreview() = 0;

    // Runs Dialog over a copy of `filter`, a Filter, in its m_filter; OK copies the result
    // back. False for Cancel and for a filter of another class.
    template <typename Dialog, typename Filter>
    static bool EditCopy(CFilter& filter, platform::WindowHandle parent);
    // Runs Dialog on `filter` itself (its m_pFilter), which the preview changes, under
    // the caption "<name> filter settings"; Cancel calls `restore`.
    template <typename Dialog, typename Filter, typename Restore>
    static bool EditInPlace(Filter& filter, platform::WindowHandle parent, Restore restore);

    CTraceSelector m_traceSelector;
    int m_nTraces = 0;
    int m_nSamples = 0;
    int m_nCurrentTrace = 0;

    QWidget* m_tracePlaceholder = nullptr;
    QWidget* m_selectorPlaceholder = nullptr;
    QPushButton* m_okButton = nullptr;
    QPushButton* m_cancelButton = nullptr;

protected:
    // Without a GUI application nobody can be asked: an edit then counts as cancelled.
    static bool CanShow();

    // Sets the caption (when given) and makes the "Settings" group, to be filled and
    // handed to EndFrame.
    QGroupBox* BeginFrame(const char* caption);
    // An edit as wide as `digits` digits.
    static QLineEdit* NewEdit(QWidget* parent, int digits = 10);
    // A row of a settings grid: the label (its "&" the mnemonic of `control`), the
    // control, and the unit when given.
    static void AddRow(QGridLayout* grid, int row, const char* label, QWidget* control, const char* unit = nullptr);
    // Lays out `settings`, the selector's placeholder, OK and Cancel above each other,
    // beside the trace preview's placeholder; gives back the row holding both.
    QHBoxLayout* EndFrame(QGroupBox* settings, const char* okText = "&OK");
    // OK (the default button) and Cancel. A click on either leaves the focus in the
    // edit: OK validates once, Cancel never.
    void CreateButtons(const char* okText = "&OK");
    // Puts the trace window and the selector over their placeholders, chains the tab
    // order through `controls`, the selector, OK and Cancel, and shows the first preview.
    // The window is disabled without traces unless `enabledWithoutTraces`.
    bool InitPreview(CTraceWindow& window, std::initializer_list<QWidget*> controls,
                     bool enabledWithoutTraces = false);

    // Runs `handler` when the user moves the focus from `edit` to another control of
    // this dialog.
    void WhenLeft(QWidget* edit, std::function<void()> handler);

    // The trace a selector message names, kept within the block.
    int TraceIndex(platform::WPARAM wParam) const;
    // Trace `trace` of a block the size of the preview block; null without one or
    // outside it.
    static const float* TraceOf(const float* block, int trace);
    // The current trace filtered on its own: g_previewOut or the unchanged trace, as
    // Apply says; null without a preview block.
    const float* FilterCurrentTrace(CFilter& filter) const;
    // Filters the whole preview block (nothing without `filter`); ShowFilteredTrace
    // then points the window at the current trace of the result.
    void FilterBlock(CFilter* filter);
    void ShowFilteredTrace(CTraceWindow& window);
    // The window draws `samples` (null for none) as a trace of the block.
    void ShowTrace(CTraceWindow& window, const float* samples);

    // Set while a leave handler runs, or while the dialog moves the focus itself: such
    // focus changes are not the user leaving an edit.
    bool m_bInKillFocus = false;

private:
    void OnFocusChanged(QWidget* old, QWidget* now);

    std::vector<std::pair<QWidget*, std::function<void()>>> m_leaveHandlers;
    QMetaObject::Connection m_focusConnection;
    const float* m_pFiltered = nullptr;  // the block holding the last result; null without one
};

template <typename Dialog, typename Filter>
bool CFilterSettingsDialog::EditCopy(CFilter& filter, platform::WindowHandle parent)
{
    auto* own = dynamic_cast<Filter*>(&filter);
    if (!own || !CanShow())
        return false;
    Dialog dialog(platform::WidgetFromHandle(parent));
    dialog.m_filter = *own;
    if (dialog.DoModal() != platform::IDOK)
        return false;
    *own = dialog.m_filter;
    return true;
}

template <typename Dialog, typename Filter, typename Restore>
bool CFilterSettingsDialog::EditInPlace(Filter& filter, platform::WindowHandle parent, Restore restore)
{
    if (!CanShow())
        return false;
    const std::string caption = std::string(filter.GetName()) + " filter settings";
    Dialog dialog(platform::WidgetFromHandle(parent), caption.c_str());
    dialog.m_pFilter = &filter;
    if (dialog.DoModal() == platform::IDOK)
        return true;
    restore();
    return false;
}
