/*
 * Builds the DXF export dialog from Qt widgets and moves its choices between the controls and the
 * public members through DoDataExchange. OnInitDialog hides the baseline box for project versions
 * other than 1 and 3. It then lets the base class load the members into the controls, and calls
 * OnMarkers so the radius box starts enabled only when markers are checked. Each click on the
 * markers box saves the controls back into the members before m_bMarkers is read.
 */
#include "app/export/exportdlg.h"

#include "platform/core/filetext.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

CExportDlg::CExportDlg(QWidget* parent) : platform::DataDialog(parent)
{
    setWindowTitle(QStringLiteral("Export to DXF"));

    auto* group = new QGroupBox(QStringLiteral("Objects for export"), this);
    m_wndBaseLine = new QCheckBox(QStringLiteral("Base Line"), group);
    m_wndProfiles = new QCheckBox(QStringLiteral("Profiles"), group);
    m_wndMarkers = new QCheckBox(QStringLiteral("Markers"), group);
    m_wndCount = new QLabel(group);
    auto* markersRow = new QHBoxLayout;
    markersRow->addWidget(m_wndMarkers);
    markersRow->addWidget(m_wndCount);
    markersRow->addStretch(1);
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(m_wndBaseLine);
    groupLayout->addWidget(m_wndProfiles);
    groupLayout->addLayout(markersRow);

    m_wndRadius = new QSpinBox(this);
    m_wndRadius->setRange(kMinRadius, kMaxRadius);
    auto* radiusLabel = new QLabel(QStringLiteral("Radius"), this);
    radiusLabel->setBuddy(m_wndRadius);
    auto* radiusRow = new QHBoxLayout;
    radiusRow->addWidget(radiusLabel);
    radiusRow->addWidget(m_wndRadius);
    radiusRow->addStretch(1);

    QBoxLayout* buttons = CreateOkCancelButtons(m_okButton, m_cancelButton, Qt::Vertical);

    auto* left = new QVBoxLayout;
    left->addWidget(group);
    left->addLayout(radiusRow);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(buttons);

    connect(m_wndMarkers, &QCheckBox::clicked, this, [this] { OnMarkers(); });
}

CExportDlg::~CExportDlg() = default;

void CExportDlg::DoDataExchange(platform::DataExchange& dx)
{
    dx.Check(m_wndBaseLine, m_bBaseLine);
    dx.Check(m_wndProfiles, m_bProfiles);
    dx.Check(m_wndMarkers, m_bMarkers);
    if (!dx.IsSaving()) {
        m_wndCount->setText(platform::DecodeText(m_strCount));
        // A stored radius outside 1 to 1000 is shown clamped: 0 shows as 1, and 5000 as 1000.
        m_wndRadius->setValue(std::clamp(m_nRadius, kMinRadius, kMaxRadius));
    } else if (!dx.Failed()) {
        // The radius is read back only when the exchange has not failed, so a failed save leaves
        // the earlier m_nRadius in place.
        m_nRadius = m_wndRadius->value();
    }
}

bool CExportDlg::OnInitDialog()
{
    m_wndBaseLine->setVisible(m_nMode == 1 || m_nMode == 3);
    platform::DataDialog::OnInitDialog();
    OnMarkers();
    return true;
}

void CExportDlg::OnMarkers()
{
    // Saving copies every control into its member, not only the markers box, so m_bMarkers holds
    // the box's new state before it is tested.
    UpdateData(true);
    m_wndRadius->setEnabled(m_bMarkers != 0);
}
