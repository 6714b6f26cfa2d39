/*
 * The "General" coordinate dialog: four check boxes and a distance edit, exchanged with public
 * members that the caller sets and reads back. OnInitDialog copies those members into m_given so
 * that OnCancel can put them back. The right and left boxes are tied together through SetSide.
 * m_bOrientationEnabled only enables or disables the three orientation boxes.
 */
#include "advdlg.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString Text(const char* text)
{
    return QString::fromLatin1(text);
}

}  // namespace

CAdvDlg::CAdvDlg(QWidget* parent) : platform::DataDialog(parent)
{
    setWindowTitle(Text("General"));

    auto* title = new QLabel(Text("Orientate the measured profiles"), this);
    title->setAlignment(Qt::AlignCenter);

    auto* group = new QGroupBox(this);
    m_editDistance = new QLineEdit(group);
    // Equal minimum and maximum widths fix the edit at the width of eight zeros plus 12 pixels.
    const int width = m_editDistance->fontMetrics().horizontalAdvance(QString(8, QLatin1Char('0'))) + 12;
    m_editDistance->setMinimumWidth(width);
    m_editDistance->setMaximumWidth(width);
    m_labelUnit = new QLabel(Text("m"), group);
    // The unit label is kept wide enough for "ft", so a change of unit text does not shift the
    // row.
    m_labelUnit->setMinimumWidth(m_labelUnit->fontMetrics().horizontalAdvance(Text("ft")) + 2);
    m_checkEqualInterval = new QCheckBox(Text("Set equal interval for all profiles"), group);
    m_btnRight = new QCheckBox(Text("Profiles measured to the right of baseline start"), group);
    m_btnLeft = new QCheckBox(Text("Profiles measured to the left of baseline start"), group);
    m_btnOpposite = new QCheckBox(Text("Every second profile has opposite direction"), group);
    auto* grid = new QGridLayout(group);
    grid->addWidget(m_checkEqualInterval, 0, 0);
    grid->addWidget(m_editDistance, 0, 1, Qt::AlignRight);
    grid->addWidget(m_labelUnit, 0, 2);
    grid->addWidget(m_btnRight, 1, 0, 1, 3);
    grid->addWidget(m_btnLeft, 2, 0, 1, 3);
    grid->addWidget(m_btnOpposite, 3, 0, 1, 3);
    grid->setColumnStretch(0, 1);

    // clicked fires only on user clicks, not on setChecked, so SetSide's own setChecked calls do
    // not come back here.
    connect(m_btnRight, &QCheckBox::clicked, this, [this] { OnRightOfBaseline(); });
    connect(m_btnLeft, &QCheckBox::clicked, this, [this] { OnLeftOfBaseline(); });

    QBoxLayout* buttons = CreateSpreadOkCancelButtons(m_okButton, m_cancelButton);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addWidget(group);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The tab order runs OK, Cancel, distance, equal interval, right, left, opposite.
    setTabOrder(m_okButton, m_cancelButton);
    setTabOrder(m_cancelButton, m_editDistance);
    setTabOrder(m_editDistance, m_checkEqualInterval);
    setTabOrder(m_checkEqualInterval, m_btnRight);
    setTabOrder(m_btnRight, m_btnLeft);
    setTabOrder(m_btnLeft, m_btnOpposite);
}

CAdvDlg::~CAdvDlg() = default;

void CAdvDlg::DoDataExchange(platform::DataExchange& dx)
{
    dx.Check(m_checkEqualInterval, m_bEqualInterval);
    dx.Check(m_btnRight, m_bRight);
    dx.Check(m_btnLeft, m_bLeft);
    dx.Check(m_btnOpposite, m_bOpposite);
    // The unit is only shown, never read back: saving leaves m_strUnit as the caller set it.
    if (!dx.IsSaving())
        m_labelUnit->setText(QString::fromUtf8(m_strUnit.data(), static_cast<qsizetype>(m_strUnit.size())));
    // The distance is not limited: zero and negative intervals go back as entered.
    dx.Double(m_editDistance, m_dDistance);
}

bool CAdvDlg::OnInitDialog()
{
    // m_given holds the members as the caller set them, taken before the base class's setup runs.
    m_given = {m_bEqualInterval, m_bRight, m_bLeft, m_bOpposite, m_dDistance};
    platform::DataDialog::OnInitDialog();
    // Any nonzero value enables the three boxes.
    const bool enabled = m_bOrientationEnabled != 0;
    m_btnRight->setEnabled(enabled);
    m_btnLeft->setEnabled(enabled);
    m_btnOpposite->setEnabled(enabled);
    return true;
}

void CAdvDlg::OnCancel()
{
    m_bEqualInterval = m_given.equal;
    m_bRight = m_given.right;
    m_bLeft = m_given.left;
    m_bOpposite = m_given.opposite;
    m_dDistance = m_given.distance;
    platform::DataDialog::OnCancel();
}

void CAdvDlg::OnRightOfBaseline()
{
    SetSide(1);
}

void CAdvDlg::OnLeftOfBaseline()
{
    SetSide(0);
}

void CAdvDlg::SetSide(int right)
{
    // The controls are read first, so the states of the other boxes and the distance reach the
    // members before the side is set. UpdateData returns false when the distance is refused.
    const bool exchanged = UpdateData(true);
    // The clicked box always ends up checked and the other unchecked. A click on the already
    // checked Right box unchecks it, and SetSide(1) checks it again.
    m_bRight = right;
    m_bLeft = 1 - right;
    if (exchanged) {
        UpdateData(false);
        return;
    }
    // The distance was refused: keep the user's text and the other boxes as they are.
    m_btnRight->setChecked(m_bRight != 0);
    m_btnLeft->setChecked(m_bLeft != 0);
}
