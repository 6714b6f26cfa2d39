/*
 * Builds the Advanced properties dialog for a baseline and one of its profiles. It holds editable
 * start and end points, a distance, an angle and a crossing distance, read-only profile, sample,
 * trace and unit labels, and two direction checkboxes. DoDataExchange moves values between the
 * edits and the member fields in both directions. OnInitDialog keeps a snapshot of the caller's
 * values so that OnCancel and a refused OK can put them back. OnOK refuses any coordinate whose
 * magnitude reaches 1e9. The opposite-direction box starts disabled and then follows clicks on the
 * recalculation box.
 */
#include "propdlg.h"

#include "platform/core/filetext.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>
#include <utility>

namespace {

// Fixed interface text is read as Latin-1; strings from the data go through the std::string
// overload and platform::DecodeText.
QString Text(const char* text)
{
    return QString::fromLatin1(text);
}

QString Text(const std::string& bytes)
{
    return platform::DecodeText(bytes);
}

QLineEdit* NewEdit(QWidget* parent, int digits)
{
    auto* edit = new QLineEdit(parent);
    // Width is that of digits zeros plus a 12 pixel margin, set as both minimum and maximum so the
    // edit keeps it. For example, 8 digits gives the width of "00000000" + 12.
    const int width = edit->fontMetrics().horizontalAdvance(QString(digits, QLatin1Char('0'))) + 12;
    edit->setMinimumWidth(width);
    edit->setMaximumWidth(width);
    return edit;
}

QLabel* NewLabel(QWidget* parent, const char* text, QWidget* buddy = nullptr)
{
    auto* label = new QLabel(Text(text), parent);
    // The buddy ties the label's shortcut to its edit.
    if (buddy)
        label->setBuddy(buddy);
    return label;
}

// The framed information fields of the dialog.
QLabel* NewSunkenLabel(QWidget* parent, const char* text, Qt::Alignment alignment)
{
    auto* label = new QLabel(Text(text), parent);
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    label->setAlignment(alignment);
    // Four extra pixels leave room for the sunken frame.
    label->setMinimumHeight(label->sizeHint().height() + 4);
    return label;
}

// A labelled point: "X:" and "Y:" rows, each with its unit behind the edit.
QGroupBox* NewPointGroup(QWidget* parent, const char* title, QLineEdit*& x, QLineEdit*& y, QLabel*& unitX,
                         QLabel*& unitY)
{
    auto* group = new QGroupBox(Text(title), parent);
    x = NewEdit(group, 12);
    y = NewEdit(group, 12);
    unitX = NewLabel(group, "m");
    unitY = NewLabel(group, "m");
    auto* grid = new QGridLayout(group);
    grid->addWidget(NewLabel(group, "X:", x), 0, 0);
    grid->addWidget(x, 0, 1);
    grid->addWidget(unitX, 0, 2);
    grid->addWidget(NewLabel(group, "Y:", y), 1, 0);
    grid->addWidget(y, 1, 1);
    grid->addWidget(unitY, 1, 2);
    return group;
}

}  // namespace

const char* const CPropDlg::kCoordinateMessage = "Coordinates value has to be less than 1,000,000,000!";
const char* const CPropDlg::kCoordinateCaption = "ERROR";

CPropDlg::CPropDlg(QWidget* parent) : platform::DataDialog(parent)
{
    setWindowTitle(Text("Advanced properties"));

    auto* baseline = NewSunkenLabel(this, "BASELINE", Qt::AlignCenter);
    QGroupBox* start = NewPointGroup(this, "Start Point", m_editStartX, m_editStartY, m_labelUnits[0], m_labelUnits[1]);
    QGroupBox* end = NewPointGroup(this, "End Point", m_editEndX, m_editEndY, m_labelUnits[2], m_labelUnits[3]);
    m_checkRecalcDirections = new QCheckBox(Text("Recalculate directions for profiles"), this);
    m_btnOpposite = new QCheckBox(Text("Every second profile has opposite direction"), this);
    m_labelProfile = NewSunkenLabel(this, "PROFILE:", Qt::AlignLeft | Qt::AlignVCenter);

    m_editDistToStart = NewEdit(this, 8);
    m_editAngle = NewEdit(this, 8);
    m_editDistToCrossing = NewEdit(this, 8);
    m_labelUnits[4] = NewLabel(this, "m");
    m_labelUnits[5] = NewLabel(this, "m");
    m_labelSamples = NewSunkenLabel(this, "Samples:", Qt::AlignLeft | Qt::AlignVCenter);
    m_labelTraces = NewSunkenLabel(this, "Traces:", Qt::AlignLeft | Qt::AlignVCenter);
    // Sized for a six-digit count so the label keeps its width as its text changes; Traces takes
    // the same width.
    m_labelSamples->setMinimumWidth(m_labelSamples->fontMetrics().horizontalAdvance(Text("Samples: 000000")) + 8);
    m_labelTraces->setMinimumWidth(m_labelSamples->minimumWidth());

    m_okButton = new QPushButton(Text("OK"), this);
    m_okButton->setDefault(true);
    m_cancelButton = new QPushButton(Text("Cancel"), this);
    connect(m_okButton, &QPushButton::clicked, this, &CPropDlg::accept);
    connect(m_cancelButton, &QPushButton::clicked, this, &CPropDlg::reject);
    connect(m_checkRecalcDirections, &QCheckBox::clicked, this, [this] { OnRecalcDirections(); });

    // Baseline block with OK and Cancel beside it.
    auto* points = new QHBoxLayout;
    points->addWidget(start);
    points->addWidget(end);
    auto* baselineBlock = new QVBoxLayout;
    baselineBlock->addWidget(baseline);
    baselineBlock->addLayout(points);
    baselineBlock->addWidget(m_checkRecalcDirections);
    baselineBlock->addWidget(m_btnOpposite);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(m_okButton);
    buttons->addWidget(m_cancelButton);
    buttons->addStretch(1);
    auto* top = new QHBoxLayout;
    top->addLayout(baselineBlock, 1);
    top->addLayout(buttons);

    // The profile block: its label, then three values with the sample and trace counts.
    auto* profile = new QGridLayout;
    profile->addWidget(m_labelProfile, 0, 0, 1, 3);
    profile->addWidget(NewLabel(this, "Distance to baseline start point:", m_editDistToStart), 1, 0);
    profile->addWidget(m_editDistToStart, 1, 1);
    profile->addWidget(m_labelUnits[4], 1, 2);
    profile->addWidget(NewLabel(this, "Angle between profile and baseline:", m_editAngle), 2, 0);
    profile->addWidget(m_editAngle, 2, 1);
    profile->addWidget(NewLabel(this, "Distance to baseline crossing:", m_editDistToCrossing), 3, 0);
    profile->addWidget(m_editDistToCrossing, 3, 1);
    profile->addWidget(m_labelUnits[5], 3, 2);
    profile->addWidget(m_labelSamples, 1, 4);
    profile->addWidget(m_labelTraces, 2, 4);
    // The unit column is wide enough for "ft", so that unit text from m_strUnits does not shift
    // the layout.
    profile->setColumnMinimumWidth(2, m_labelUnits[5]->fontMetrics().horizontalAdvance(Text("ft")) + 4);
    profile->setColumnStretch(3, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addSpacing(4);
    layout->addLayout(profile);
    // The dialog takes its layout's size and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Tab runs through the six edits, then OK and Cancel, and reaches the two checkboxes last.
    setTabOrder(m_editStartX, m_editStartY);
    setTabOrder(m_editStartY, m_editEndX);
    setTabOrder(m_editEndX, m_editEndY);
    setTabOrder(m_editEndY, m_editDistToStart);
    setTabOrder(m_editDistToStart, m_editAngle);
    setTabOrder(m_editAngle, m_editDistToCrossing);
    setTabOrder(m_editDistToCrossing, m_okButton);
    setTabOrder(m_okButton, m_cancelButton);
    setTabOrder(m_cancelButton, m_btnOpposite);
    setTabOrder(m_btnOpposite, m_checkRecalcDirections);
}

CPropDlg::~CPropDlg() = default;

void CPropDlg::DoDataExchange(platform::DataExchange& dx)
{
    dx.Float(m_editDistToStart, m_fDistToStart);
    dx.Float(m_editAngle, m_fAngle);
    dx.Float(m_editDistToCrossing, m_fDistToCrossing);
    // The labels only show; nothing the user does changes them.
    if (!dx.IsSaving()) {
        m_labelProfile->setText(Text(m_strProfile));
        m_labelSamples->setText(Text(m_strSamples));
        m_labelTraces->setText(Text(m_strTraces));
        for (int i = 0; i < 6; ++i)
            m_labelUnits[i]->setText(Text(m_strUnits[i]));
    }
    dx.Double(m_editStartX, m_dStartX);
    dx.Double(m_editStartY, m_dStartY);
    dx.Double(m_editEndX, m_dEndX);
    dx.Double(m_editEndY, m_dEndY);
    dx.Check(m_btnOpposite, m_bOpposite);
    dx.Check(m_checkRecalcDirections, m_bRecalcDirections);
}

bool CPropDlg::OnInitDialog()
{
    // The snapshot is taken before the base call fills the controls, so it holds exactly what the
    // caller set.
    m_given = TakeValues();
    platform::DataDialog::OnInitDialog();
    // The box starts disabled whatever m_bRecalcDirections holds; only a click on the recalculate
    // box enables it.
    m_btnOpposite->setEnabled(false);
    return true;
}

// Collects the nine member values, in the order of the Given fields.
CPropDlg::Given CPropDlg::TakeValues() const
{
    return {m_fDistToStart, m_fAngle, m_fDistToCrossing, m_dStartX, m_dStartY, m_dEndX, m_dEndY,
            m_bOpposite,    m_bRecalcDirections};
}

// Writes back every member that TakeValues read, which undoes what UpdateData(true) stored.
void CPropDlg::PutValues(const Given& values)
{
    m_fDistToStart = values.distToStart;
    m_fAngle = values.angle;
    m_fDistToCrossing = values.distToCrossing;
    m_dStartX = values.startX;
    m_dStartY = values.startY;
    m_dEndX = values.endX;
    m_dEndY = values.endY;
    m_bOpposite = values.opposite;
    m_bRecalcDirections = values.recalc;
}

void CPropDlg::OnRecalcDirections()
{
    // A number the exchange refused must not leave the box out of step with its partner.
    const bool recalc = UpdateData(true) ? m_bRecalcDirections != 0 : m_checkRecalcDirections->isChecked();
    m_btnOpposite->setEnabled(recalc);
}

void CPropDlg::OnOK()
{
    if (!UpdateData(true))
        return;
    // Each coordinate is paired with its edit so that a refused value can focus the right field.
    const std::pair<double, QLineEdit*> coordinates[] = {
        {m_dStartX, m_editStartX}, {m_dStartY, m_editStartY}, {m_dEndX, m_editEndX}, {m_dEndY, m_editEndY}};
    for (const auto& [value, edit] : coordinates) {
        // The limit is on the absolute value: -1e9 is refused just like 1e9, while 999999999.5
        // passes.
        if (std::fabs(value) < 1e9)
            continue;
        // The entry stays in the edit for the user to mend; the caller's values stay.
        PutValues(m_given);
        platform::MessageBox(kCoordinateMessage, kCoordinateCaption, platform::MB_OK | platform::MB_ICONERROR,
                             GetSafeHwnd());
        edit->setFocus(Qt::OtherFocusReason);
        edit->selectAll();
        return;
    }
    // The dialog closes with IDOK only when all four coordinates pass, and the values UpdateData
    // stored are kept.
    EndDialog(platform::IDOK);
}

void CPropDlg::OnCancel()
{
    // Restores the snapshot, undoing any values that an earlier UpdateData wrote, whether from a
    // recalculate click or a refused OK.
    PutValues(m_given);
    platform::DataDialog::OnCancel();
}
