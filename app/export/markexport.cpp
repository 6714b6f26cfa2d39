/*
 * Builds the marker type chooser: a label, a colour combo box and OK/Cancel. OnInitDialog refills
 * the list each time it runs, one item per type in type order, so row i is type i. It selects
 * m_nType when that is in range. OnOK copies the chosen row into m_nType and closes with IDOK.
 */
#include "app/export/markexport.h"

#include "app/export/colorcombobox.h"
#include "model/appsettings.h"
#include "platform/core/filetext.h"
#include "platform/core/textnumbers.h"
#include "views/radargramrenderer.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CMarkExport::CMarkExport(const AppSettings& settings, QWidget* parent)
    : platform::DataDialog(parent), m_pSettings(&settings)
{
    setWindowTitle(QStringLiteral("Choose marker type"));
    auto* question = new QLabel(QStringLiteral("What type of marker do you want to export?"), this);
    m_wndType = new CColorComboBox(this);
    m_wndType->setMinimumWidth(220);
    question->setBuddy(m_wndType);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(question);
    layout->addWidget(m_wndType);
    layout->addLayout(CreateOkCancelButtons(m_okButton, m_cancelButton));
}

CMarkExport::~CMarkExport() = default;

bool CMarkExport::OnInitDialog()
{
    m_wndType->clear();
    // The colour list is cleared along with the items, since AddColorItem fills both in step.
    m_wndType->m_colors.clear();
    for (int type = 0; type < AppSettings::kMarkerTypes; ++type) {
        const std::string& name = m_pSettings->m_strMarkerTypes[static_cast<std::size_t>(type)];
        // An unnamed type shows a one-based number, for example type 0 as "Type 1".
        QString text = name.empty() ? QString::fromLatin1(platform::Format("Type %d", type + 1).c_str())
                                    : platform::DecodeText(name);
        // The cut is made on decoded text, so the limit counts characters rather than encoded
        // bytes.
        text.truncate(kMaxItemText);
        m_wndType->AddColorItem(platform::EncodeText(text).c_str(), MarkerTypeColors[static_cast<std::size_t>(type)]);
    }
    // A type outside 0 to 13 leaves no row selected.
    m_wndType->setCurrentIndex(m_nType >= 0 && m_nType < AppSettings::kMarkerTypes ? m_nType : -1);
    return platform::DataDialog::OnInitDialog();
}

void CMarkExport::OnOK()
{
    // When no row is chosen, currentIndex gives -1, and that value reaches m_nType unchanged.
    m_nType = m_wndType->currentIndex();
    EndDialog(platform::IDOK);
}
