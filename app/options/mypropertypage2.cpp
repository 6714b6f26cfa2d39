/*
 * Builds the General options page: a radio group each for unit, printout title, map orientation
 * and DXF coordinate order, each exchanged with an int member, plus a title edit. Clicks in the
 * title, orientation and coordinate-order groups exchange the controls at once, so the members
 * follow them between page changes. OnInitDialog records the unit held in the settings,
 * OnKillActive writes the chosen unit into the settings, and OnCancel restores the recorded one.
 */
#include "app/options/mypropertypage2.h"

#include "app/options/optionsradiobox.h"
#include "model/appsettings.h"
#include "platform/gui/dataexchange.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

CMyPropertyPage2::CMyPropertyPage2(AppSettings& settings, QWidget* parent)
    : platform::DataDialog(parent), m_nOldUnits(settings.m_nUnits), m_pSettings(&settings)
{
    setWindowFlags(Qt::Widget);
    setWindowTitle(QStringLiteral("General"));

    m_groupUnits = new QButtonGroup(this);
    m_groupTitleFlag = new QButtonGroup(this);
    m_groupOrientation = new QButtonGroup(this);
    m_groupCoordOrder = new QButtonGroup(this);

    QGroupBox* units = OptionsRadioBox("Units", {"Meters", "Feet"}, m_groupUnits, this);
    QGroupBox* title =
        OptionsRadioBox("Site Map Printout Title", {"Default: Project Name", "User Defined"}, m_groupTitleFlag, this);
    // The title edit sits inside the title group box and starts disabled until a choice enables
    // it.
    m_wndTitle = new QLineEdit(title);
    m_wndTitle->setEnabled(false);
    title->layout()->addWidget(m_wndTitle);
    m_wndCoordGroup = OptionsRadioBox("Map coordinate system",
                                      {"Left handed (X up, Y right)", "Right handed (X right, Y up)"},
                                      m_groupOrientation, this);
    m_wndLeftHanded = static_cast<QRadioButton*>(m_groupOrientation->button(0));
    // Kept so that OnInitDialog can enable or disable each orientation choice along with its
    // group.
    m_wndRightHanded = static_cast<QRadioButton*>(m_groupOrientation->button(1));

    auto* dxf = new QGroupBox(QStringLiteral("Export to DXF"), this);
    auto* dxfLayout = new QVBoxLayout(dxf);
    dxfLayout->addWidget(new QLabel(QStringLiteral("Coordinates order:"), dxf));
    m_wndEastingFirst = new QRadioButton(QStringLiteral("Easting first"), dxf);
    m_wndNorthingFirst = new QRadioButton(QStringLiteral("Northing first"), dxf);
    m_groupCoordOrder->addButton(m_wndEastingFirst, 0);
    m_groupCoordOrder->addButton(m_wndNorthingFirst, 1);
    dxfLayout->addWidget(m_wndEastingFirst);
    dxfLayout->addWidget(m_wndNorthingFirst);

    auto* grid = new QGridLayout(this);
    grid->addWidget(units, 0, 0);
    grid->addWidget(title, 0, 1);
    grid->addWidget(m_wndCoordGroup, 1, 0);
    grid->addWidget(dxf, 1, 1);
    grid->setRowStretch(2, 1);

    // The title edit is usable only while "User Defined" (id 1) is checked. The exchange also
    // refreshes every other member from its control.
    connect(m_groupTitleFlag, &QButtonGroup::idClicked, this, [this] {
        UpdateData(true);
        m_wndTitle->setEnabled(m_groupTitleFlag->checkedId() == 1);
    });
    connect(m_groupOrientation, &QButtonGroup::idClicked, this, [this] { UpdateData(true); });
    connect(m_groupCoordOrder, &QButtonGroup::idClicked, this, [this] { UpdateData(true); });
}

void CMyPropertyPage2::DoDataExchange(platform::DataExchange& dx)
{
    OptionsRadioExchange(dx, m_groupUnits, m_nUnits);
    OptionsRadioExchange(dx, m_groupTitleFlag, m_nTitleFlag);
    dx.Text(m_wndTitle, m_strTitleText);
    OptionsRadioExchange(dx, m_groupOrientation, m_nOrientation);
    OptionsRadioExchange(dx, m_groupCoordOrder, m_nCoordOrder);
}

bool CMyPropertyPage2::OnInitDialog()
{
    platform::DataDialog::OnInitDialog();
    // Recorded again at initialisation, so Cancel restores the unit in force when the page was set
    // up rather than when it was built.
    m_nOldUnits = m_pSettings->m_nUnits;
    m_wndTitle->setEnabled(m_nTitleFlag == 1);
    // A zero m_bCoordSystemEditable disables the orientation group and both of its buttons.
    m_wndCoordGroup->setEnabled(m_bCoordSystemEditable != 0);
    m_wndLeftHanded->setEnabled(m_bCoordSystemEditable != 0);
    m_wndRightHanded->setEnabled(m_bCoordSystemEditable != 0);
    return true;
}

bool CMyPropertyPage2::OnKillActive()
{
    // Only choices and a text: nothing here can be refused.
    UpdateData(true);
    // The unit is copied into the settings each time the page is left, so a page shown afterwards
    // reads the new unit from there.
    m_pSettings->m_nUnits = m_nUnits;
    return true;
}

void CMyPropertyPage2::OnCancel()
{
    // Cancel restores only the unit in the settings; the page's other members keep whatever the
    // last exchange set.
    m_pSettings->m_nUnits = m_nOldUnits;
}

void CMyPropertyPage2::keyPressEvent(QKeyEvent* event)
{
    // Return and Escape belong to the sheet.
    QWidget::keyPressEvent(event);
}
