/*
 * Builds the Edit Marker form and moves marker data between its members and its controls. The
 * constructor only lays out the controls and wires the buttons and the type combo. OnInitDialog
 * runs after the caller has set the members: it fills the type list from the settings, picks the
 * current type, enables the per-marker fields and paints the colour swatch. DoDataExchange carries
 * trace, sample and comment both ways, but profile and position only into the controls. OnOK reads
 * the controls back and closes with IDOK only when trace and sample lie within their bounds.
 */
#include "mrkdlg.h"

#include "model/appsettings.h"
#include "platform/core/filetext.h"
#include "platform/core/textnumbers.h"
#include "views/radargramrenderer.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

const char* const CMrkDlg::kNegativeMessage = "Trace or sample number is negative!";
const char* const CMrkDlg::kTooLargeMessage = "Trace or sample number is greater than maximum value!";
const char* const CMrkDlg::kErrorCaption = "ERROR";

namespace {

// Literal texts of this file are read as Latin-1, while marker and type strings go through
// platform::DecodeText.
QString Text(const char* text)
{
    return QString::fromLatin1(text);
}

QString Text(const std::string& bytes)
{
    return platform::DecodeText(bytes);
}

QLabel* NewLabel(QWidget* parent, const char* text, QWidget* buddy)
{
    auto* label = new QLabel(Text(text), parent);
    label->setBuddy(buddy);
    return label;
}

}  // namespace

CMrkDlg::CMrkDlg(const AppSettings& settings, QWidget* parent) : platform::DataDialog(parent), m_pSettings(&settings)
{
    setWindowTitle(Text("Edit Marker"));
    SetMessageCaption(kErrorCaption);

    m_wndProfile = new QLineEdit(this);
    m_wndProfile->setReadOnly(true);
    m_wndPosition = new QLineEdit(this);
    m_wndPosition->setReadOnly(true);
    m_wndTrace = new QLineEdit(this);
    m_wndSample = new QLineEdit(this);
    m_wndType = new QComboBox(this);
    // A label of blank spaces with an auto-filled background serves as the colour swatch that
    // ShowTypeColor repaints.
    m_wndColor = new QLabel(Text("      "), this);
    m_wndColor->setAutoFillBackground(true);
    m_wndColor->setMinimumWidth(32);
    m_wndComment = new QPlainTextEdit(this);
    m_wndComment->setTabChangesFocus(true);
    m_wndComment->setMinimumHeight(60);

    auto* grid = new QGridLayout;
    grid->addWidget(NewLabel(this, "Profile", m_wndProfile), 0, 0);
    grid->addWidget(m_wndProfile, 0, 1, 1, 3);
    grid->addWidget(NewLabel(this, "Coordinate", m_wndPosition), 1, 0);
    grid->addWidget(m_wndPosition, 1, 1, 1, 3);
    grid->addWidget(NewLabel(this, "Trace", m_wndTrace), 2, 0);
    grid->addWidget(m_wndTrace, 2, 1);
    grid->addWidget(NewLabel(this, "Sample", m_wndSample), 2, 2);
    grid->addWidget(m_wndSample, 2, 3);
    grid->addWidget(NewLabel(this, "Type", m_wndType), 3, 0);
    auto* typeRow = new QHBoxLayout;
    typeRow->addWidget(m_wndType, 1);
    typeRow->addWidget(m_wndColor);
    grid->addLayout(typeRow, 3, 1, 1, 3);
    grid->addWidget(NewLabel(this, "Comment", m_wndComment), 4, 0, Qt::AlignTop);
    grid->addWidget(m_wndComment, 4, 1, 1, 3);

    m_okButton = new QPushButton(Text("OK"), this);
    m_okButton->setDefault(true);
    m_cancelButton = new QPushButton(Text("Cancel"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_okButton);
    buttons->addWidget(m_cancelButton);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    connect(m_okButton, &QPushButton::clicked, this, &CMrkDlg::accept);
    connect(m_cancelButton, &QPushButton::clicked, this, &CMrkDlg::reject);
    // Every change of the combo, by the user or by code, re-reads m_nType and repaints the swatch;
    // OnInitDialog blocks this while it refills the list.
    connect(m_wndType, &QComboBox::currentIndexChanged, this, [this](int) { OnSelchangeType(); });
}

CMrkDlg::~CMrkDlg() = default;

void CMrkDlg::DoDataExchange(platform::DataExchange& dx)
{
    // Profile and position are read-only displays, so they are written only when loading and are
    // never read back into the members.
    if (!dx.IsSaving()) {
        m_wndProfile->setText(Text(m_strProfile));
        m_wndPosition->setText(Text(m_strPosition));
    }
    dx.Int(m_wndTrace, m_nTrace);
    dx.Int(m_wndSample, m_nSample);
    dx.Text(m_wndComment, m_strComment);
}

bool CMrkDlg::OnInitDialog()
{
    {
        // Clearing and adding items would emit currentIndexChanged: clear gives -1 and the first
        // added item gives 0. OnSelchangeType would then overwrite m_nType before it is applied
        // below, so the blocker keeps the caller's value.
        const QSignalBlocker block(m_wndType);
        m_wndType->clear();
        for (int i = 0; i < AppSettings::kMarkerTypes; ++i) {
            const std::string& name = m_pSettings->m_strMarkerTypes[static_cast<std::size_t>(i)];
            // An unnamed type shows its one-based number; index 4 becomes "Type 5".
            m_wndType->addItem(name.empty() ? Text(platform::Format("Type %d", i + 1)) : Text(name));
        }
        // A type outside 0 to kMarkerTypes-1 leaves no item chosen.
        m_wndType->setCurrentIndex(m_nType >= 0 && m_nType < AppSettings::kMarkerTypes ? m_nType : -1);
    }
    // With zero or one selected marker, trace, sample and type stay editable; with two or more,
    // only the comment can change.
    const bool one = m_nSelected <= 1;
    m_wndTrace->setEnabled(one);
    m_wndSample->setEnabled(one);
    m_wndType->setEnabled(one);
    ShowTypeColor();
    return platform::DataDialog::OnInitDialog();
}

void CMrkDlg::OnSelchangeType()
{
    m_nType = m_wndType->currentIndex();
    ShowTypeColor();
}

void CMrkDlg::ShowTypeColor()
{
    // Out-of-range types, including -1 from a combo with no choice, fall back to the first colour.
    const std::uint32_t ref = m_nType >= 0 && static_cast<std::size_t>(m_nType) < MarkerTypeColors.size()
                                  ? MarkerTypeColors[static_cast<std::size_t>(m_nType)]
                                  : MarkerTypeColors[0];
    QPalette palette = m_wndColor->palette();
    // The colour is packed with red in the low byte, then green, then blue: 0x00FF8000 gives red
    // 0x00, green 0x80, blue 0xFF.
    palette.setColor(QPalette::Window, QColor(ref & 0xFF, (ref >> 8) & 0xFF, (ref >> 16) & 0xFF));
    m_wndColor->setPalette(palette);
    m_wndColor->update();
}

void CMrkDlg::OnOK()
{
    // A failed exchange keeps the dialog open and skips the range checks.
    if (!UpdateData(true))
        return;
    if (m_nTrace < 0 || m_nSample < 0) {
        platform::MessageBox(kNegativeMessage, kErrorCaption, platform::MB_OK | platform::MB_ICONERROR,
                             GetSafeHwnd());
        return;
    }
    // Both bounds are exclusive: with m_nMaxTrace 500, trace 499 passes and 500 is refused. The
    // checks also run while the fields are disabled for several markers, on the values the caller
    // put in them.
    if (m_nTrace >= m_nMaxTrace || m_nSample >= m_nMaxSample) {
        platform::MessageBox(kTooLargeMessage, kErrorCaption, platform::MB_OK | platform::MB_ICONERROR,
                             GetSafeHwnd());
        return;
    }
    EndDialog(platform::IDOK);
}
