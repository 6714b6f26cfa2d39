/*
 * Builds the GPR Profiles options page: a maximum-profile edit with its own up and down arrows,
 * edits for zero level, velocity and GPS height, and three radio groups. Numbers are exchanged
 * first, and the radio choices and unit label follow only if they pass. OnSetActive converts the
 * velocity held in the members into the unit of the settings for display. OnKillActive checks the
 * shown velocity, converts a feet value back to metres and checks the profile count. The up and
 * down arrows and the keyboard arrows both go through Step, which keeps the edit within 1 to 10.
 */
#include "app/options/mypropertypage1.h"

#include "app/options/optionsradiobox.h"
#include "model/appsettings.h"
#include "platform/core/textnumbers.h"
#include "platform/gui/guimessagebox.h"

#include <QButtonGroup>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Bounds of the maximum number of profiles, shared by the stepping in Step and the check in
// OnKillActive.
constexpr int kMinProfiles = 1;
constexpr int kMaxProfiles = 10;

}  // namespace

CMyPropertyPage1::CMyPropertyPage1(AppSettings& settings, QWidget* parent)
    : platform::DataDialog(parent), m_pSettings(&settings)
{
    // Makes the dialog a plain child widget so that the sheet can embed it as a page.
    setWindowFlags(Qt::Widget);
    setWindowTitle(QStringLiteral("GPR Profiles"));

    m_editMaxProfile = new QLineEdit(this);
    m_editMaxProfile->setAlignment(Qt::AlignRight);
    // The filter routes Up and Down keys pressed in this edit to Step.
    m_editMaxProfile->installEventFilter(this);
    m_wndSpin = new QWidget(this);
    auto* spinLayout = new QVBoxLayout(m_wndSpin);
    spinLayout->setContentsMargins(0, 0, 0, 0);
    spinLayout->setSpacing(0);
    m_spinUp = new QToolButton(m_wndSpin);
    m_spinUp->setArrowType(Qt::UpArrow);
    m_spinDown = new QToolButton(m_wndSpin);
    m_spinDown->setArrowType(Qt::DownArrow);
    // Each arrow is half the edit's height, so the pair stacks beside it. Auto-repeat keeps
    // stepping while an arrow is held, and taking no focus keeps the caret in the edit.
    for (QToolButton* button : {m_spinUp, m_spinDown}) {
        button->setAutoRepeat(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setFixedHeight(m_editMaxProfile->sizeHint().height() / 2);
        spinLayout->addWidget(button);
    }
    connect(m_spinUp, &QToolButton::clicked, this, [this] { Step(1); });
    connect(m_spinDown, &QToolButton::clicked, this, [this] { Step(-1); });

    m_editZeroLevel = new QLineEdit(this);
    m_editVelocity = new QLineEdit(this);
    m_editGpsHeight = new QLineEdit(this);
    // Placeholder unit text; OnSetActive replaces it with the unit of the settings.
    m_labelVelocityUnit = new QLabel(QString::fromUtf8("m/\u00b5s"), this);

    auto* grid = new QGridLayout;
    auto addRow = [&](int row, const char* text, QLineEdit* edit, QWidget* after) {
        auto* label = new QLabel(QString::fromUtf8(text), this);
        label->setBuddy(edit);
        grid->addWidget(label, row, 0);
        grid->addWidget(edit, row, 1);
        if (after)
            grid->addWidget(after, row, 2, Qt::AlignLeft);
    };
    auto* maxRow = new QWidget(this);
    auto* maxLayout = new QHBoxLayout(maxRow);
    maxLayout->setContentsMargins(0, 0, 0, 0);
    maxLayout->setSpacing(0);
    maxLayout->addWidget(m_editMaxProfile);
    maxLayout->addWidget(m_wndSpin);
    auto* maxLabel = new QLabel(QStringLiteral("Maximum number of profiles"), this);
    maxLabel->setBuddy(m_editMaxProfile);
    grid->addWidget(maxLabel, 0, 0);
    grid->addWidget(maxRow, 0, 1);
    addRow(1, "First arrival at:", m_editZeroLevel, new QLabel(QStringLiteral("samples"), this));
    addRow(2, "Ground Velocity", m_editVelocity, m_labelVelocityUnit);
    addRow(3, "GPS antenna height", m_editGpsHeight, nullptr);
    grid->setColumnStretch(2, 1);

    m_groupVertScale = new QButtonGroup(this);
    m_groupProfOrder = new QButtonGroup(this);
    m_groupProfSize = new QButtonGroup(this);
    auto* boxes = new QHBoxLayout;
    boxes->addWidget(OptionsRadioBox("Vertical scale", {"Time", "Depth"}, m_groupVertScale, this));
    boxes->addWidget(OptionsRadioBox("Sort order", {"Ascending", "Descending"}, m_groupProfOrder, this));
    boxes->addWidget(OptionsRadioBox("Radar data size", {"Autodetect", "16 bits", "32 bits"}, m_groupProfSize, this));

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(boxes);
    layout->addStretch(1);
}

void CMyPropertyPage1::DoDataExchange(platform::DataExchange& dx)
{
    dx.Int(m_editMaxProfile, m_nMaxProfile);
    dx.Int(m_editZeroLevel, m_nZeroLevel);
    dx.Double(m_editVelocity, m_dVelocity);
    dx.Double(m_editGpsHeight, m_dGpsHeight);
    // Choices and texts cannot be refused; they follow only an exchange that passed.
    if (dx.Failed())
        return;
    OptionsRadioExchange(dx, m_groupVertScale, m_nVertScale);
    OptionsRadioExchange(dx, m_groupProfOrder, m_nProfOrder);
    OptionsRadioExchange(dx, m_groupProfSize, m_nProfSize);
    // The unit label round-trips through m_strVelocityUnit, so OnSetActive can change it by
    // setting the member and exchanging.
    if (dx.IsSaving())
        m_strVelocityUnit = m_labelVelocityUnit->text();
    else
        m_labelVelocityUnit->setText(m_strVelocityUnit);
}

bool CMyPropertyPage1::OnSetActive()
{
    InitDialog();
    // If the controls cannot be read, the page is not activated and the velocity is left
    // unconverted.
    if (!UpdateData(true))
        return false;
    m_strVelocityUnit = QString::fromStdString(m_pSettings->GetUnitName()) + QString::fromUtf8("/\u00b5s");
    m_dVelocity = m_pSettings->ToDisplayUnits(m_dVelocity);
    // For feet, the converted value is passed to RoundTo with 100 before it is shown.
    if (m_pSettings->m_nUnits == 1)
        m_dVelocity = RoundTo(m_dVelocity, 100);
    UpdateData(false);
    return true;
}

bool CMyPropertyPage1::OnKillActive()
{
    if (!UpdateData(true))
        return false;
    // The upper bound is kMaxVelocity converted to the shown unit, so the check runs on the number
    // as typed. The negated test also refuses any value for which both comparisons are false.
    const double limit = m_pSettings->ToDisplayUnits(AppSettings::kMaxVelocity);
    if (!(m_dVelocity > 0.0 && m_dVelocity <= limit)) {
        platform::MessageBox(platform::Format("Wrong velocity! Correct value is <= %5.1f", limit), "ERROR",
                             platform::MB_OK | platform::MB_ICONERROR, platform::HandleFromWidget(this));
        m_editVelocity->setFocus(Qt::OtherFocusReason);
        return false;
    }
    // The conversion back to metres happens only after the velocity passes. If the profile check
    // then fails, the edit still shows the typed number, because UpdateData(false) is reached only
    // when both checks pass.
    if (m_pSettings->m_nUnits == 1)
        m_dVelocity = RoundTo(m_pSettings->ToMetres(m_dVelocity), 100);
    if (m_nMaxProfile < kMinProfiles || m_nMaxProfile > kMaxProfiles) {
        platform::MessageBox("Wrong maximum number of profiles! \nCorrect value is 1 - 10", "ERROR",
                             platform::MB_OK | platform::MB_ICONERROR, platform::HandleFromWidget(this));
        m_editMaxProfile->setFocus(Qt::OtherFocusReason);
        return false;
    }
    // Writes the members, including a velocity converted back to metres, into the controls.
    UpdateData(false);
    return true;
}

void CMyPropertyPage1::Step(int delta)
{
    // The typed text is used only when ParseInt consumes all of it; otherwise the last exchanged
    // m_nMaxProfile is the starting value.
    const QByteArray text = m_editMaxProfile->text().trimmed().toLatin1();
    int value = m_nMaxProfile;
    const std::string_view view(text.constData(), static_cast<std::size_t>(text.size()));
    int parsed = 0;
    if (!view.empty() && platform::ParseInt(view, parsed) == view.size())
        value = parsed;
    // Clamping comes first and the step applies only inside the bounds: text "15" with +1 gives
    // 10, text "abc" with m_nMaxProfile 4 and -1 gives 3, and text "1" with -1 stays 1.
    value = std::clamp(value, kMinProfiles, kMaxProfiles);
    if ((delta > 0 && value < kMaxProfiles) || (delta < 0 && value > kMinProfiles))
        value += delta;
    m_editMaxProfile->setText(QString::fromStdString(platform::Format("%d", value)));
}

bool CMyPropertyPage1::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_editMaxProfile && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            Step(key == Qt::Key_Up ? 1 : -1);
            // Consuming the key keeps the edit from also handling it.
            return true;
        }
    }
    return platform::DataDialog::eventFilter(watched, event);
}

void CMyPropertyPage1::keyPressEvent(QKeyEvent* event)
{
    // Return and Escape belong to the sheet.
    QWidget::keyPressEvent(event);
}
