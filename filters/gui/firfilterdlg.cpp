/*
 * Edits a CFIRFilter in place: EditFilter keeps a copy, runs the dialog on the filter itself and
 * assigns the copy back on Cancel. OnInitDialog loads the two lengths from the filter, and each
 * time the user leaves an edit whose value passes the data exchange, UpdatePreview writes both
 * lengths into the filter and previews it on the current trace alone. OnOK validates once more and
 * stores the values.
 */
#include "firfilterdlg.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>

namespace {

// Upper bound of both lengths in the data exchange; 0 is the lower bound.
constexpr int kLengthLimit = 500;

}  // namespace

bool CFIRFilterDialog::EditFilter(CFilter& filter, platform::WindowHandle parent)
{
    auto* fir = dynamic_cast<CFIRFilter*>(&filter);
    if (!fir)
        return false;
    // The preview changes this filter; Cancel puts the copy back.
    const CFIRFilter backup(*fir);
    // The qualified call uses CFIRFilter's own assignment without virtual dispatch, since `fir`
    // may be a derived filter.
    return EditInPlace<CFIRFilterDialog>(*fir, parent, [&] { fir->CFIRFilter::operator=(backup); });
}

CFIRFilterDialog::CFIRFilterDialog(QWidget* parent, const char* caption)
    : CFilterSettingsDialog(parent), m_pszCaption(caption)
{
    QGroupBox* settings = BeginFrame("FIR filter settings");
    m_highEdit = NewEdit(settings);
    m_lowEdit = NewEdit(settings);
    auto* grid = new QGridLayout(settings);
    AddRow(grid, 0, "&Background removal", m_highEdit, "samples");
    AddRow(grid, 1, "&Lowpass", m_lowEdit, "samples");
    grid->setColumnStretch(3, 1);
    EndFrame(settings);
    WhenLeft(m_highEdit, [this] { OnKillFocusEdit(); });
    WhenLeft(m_lowEdit, [this] { OnKillFocusEdit(); });
}

void CFIRFilterDialog::DoDataExchange(platform::DataExchange& dx)
{
    dx.Int(m_lowEdit, m_nLow, 0, kLengthLimit);
    dx.Int(m_highEdit, m_nHigh, 0, kLengthLimit);
}

bool CFIRFilterDialog::OnInitDialog()
{
    // Without a filter both lengths stay 0.
    if (m_pFilter) {
        m_nLow = m_pFilter->m_nLow;
        m_nHigh = m_pFilter->m_nHigh;
    }
    platform::DataDialog::OnInitDialog();
    // Set after construction, so it replaces the title BeginFrame gave.
    if (m_pszCaption)
        setWindowTitle(QString::fromUtf8(m_pszCaption));
    return InitPreview(m_traceWindow, {m_highEdit, m_lowEdit});
}

void CFIRFilterDialog::UpdatePreview()
{
    const float* shown = nullptr;
    if (m_pFilter) {
        m_pFilter->m_nLow = m_nLow;
        m_pFilter->m_nHigh = m_nHigh;
        // Virtual: the triangular filter previews its own weights.
        shown = FilterCurrentTrace(*m_pFilter);
    }
    ShowTrace(m_traceWindow, shown);
}

void CFIRFilterDialog::OnKillFocusEdit()
{
    if (UpdateData(true))
        UpdatePreview();
}

void CFIRFilterDialog::OnOK()
{
    if (!UpdateData(true))
        return;
    // Written again because a click on OK leaves the focus in the edit, so its last value was
    // never left and previewed.
    if (m_pFilter) {
        m_pFilter->m_nLow = m_nLow;
        m_pFilter->m_nHigh = m_nHigh;
    }
    EndDialog(platform::IDOK);
}
