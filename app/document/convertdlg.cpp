/*
 * A dialog of four angle records, built as two group boxes of degree, minute and second edits.
 * DoDataExchange moves the edits into the Angle fields and back, keeping a sign that a zero int
 * cannot hold. OnOK runs the exchange, checks the values in a fixed order and shows the first
 * failing message; it closes with IDOK only when every check passes.
 */
#include "app/document/convertdlg.h"

#include "platform/core/textnumbers.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

const char* const CConvertDlg::kSixtyMessage = "Minutes and seconds can't have value more than 60!";
const char* const CConvertDlg::kNegativeMessage = "Minutes and seconds can't be negative!";
const char* const CConvertDlg::kLatitudeMessage = "Latitude can't have value more than 90 degrees!";
const char* const CConvertDlg::kLongitudeMessage = "Longitude can't have value more than 180 degrees!";

namespace {

QGroupBox* PointBox(QWidget* parent, const char* title, CConvertDlg::AngleEdits& lat, CConvertDlg::AngleEdits& lon)
{
    auto* box = new QGroupBox(QString::fromLatin1(title), parent);
    auto* grid = new QGridLayout(box);
    const char* columns[] = {"Degrees", "Minutes", "Seconds"};
    for (int c = 0; c < 3; ++c)
        grid->addWidget(new QLabel(QString::fromLatin1(columns[c]), box), 0, c + 1);
    // The lambda writes the new edits into the caller's AngleEdits, so the dialog reaches them
    // through its members after PointBox returns.
    auto row = [&](int r, const char* label, CConvertDlg::AngleEdits& edits) {
        grid->addWidget(new QLabel(QString::fromLatin1(label), box), r, 0);
        edits.degrees = new QLineEdit(box);
        edits.minutes = new QLineEdit(box);
        edits.seconds = new QLineEdit(box);
        grid->addWidget(edits.degrees, r, 1);
        grid->addWidget(edits.minutes, r, 2);
        grid->addWidget(edits.seconds, r, 3);
    };
    row(1, "Latitude", lat);
    row(2, "Longitude", lon);
    return box;
}

bool StartsWithMinus(const QLineEdit* edit)
{
    return edit->text().trimmed().startsWith(QLatin1Char('-'));
}

}  // namespace

CConvertDlg::CConvertDlg(QWidget* parent) : platform::DataDialog(parent)
{
    setWindowTitle(QStringLiteral("Convert baseline project to GPS project"));
    // Made in reading order, so Tab walks from the start point's latitude degrees on.
    QGroupBox* startBox = PointBox(this, "Baseline start point", m_wndStartLat, m_wndStartLon);
    QGroupBox* endBox = PointBox(this, "Baseline end point", m_wndEndLat, m_wndEndLon);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(startBox);
    layout->addWidget(endBox);
    layout->addLayout(CreateOkCancelButtons(m_okButton, m_cancelButton));
}

CConvertDlg::~CConvertDlg() = default;

double CConvertDlg::ToDegrees(const Angle& angle)
{
    // Minutes and seconds always add to the magnitude: degrees -12 with minutes 30 gives -12.5,
    // and degrees 0 with the negative flag and minutes 30 gives -0.5.
    const double magnitude = std::abs(static_cast<double>(angle.m_nDegrees)) + angle.m_nMinutes / 60.0 +
                             angle.m_dSeconds / 3600.0;
    return angle.m_nDegrees < 0 || angle.m_bNegative ? -magnitude : magnitude;
}

void CConvertDlg::DoDataExchange(platform::DataExchange& dx)
{
    struct Pair {
        Angle* angle;
        AngleEdits* edits;
    };
    const Pair pairs[] = {{&m_startLat, &m_wndStartLat}, {&m_endLat, &m_wndEndLat},
                          {&m_startLon, &m_wndStartLon}, {&m_endLon, &m_wndEndLon}};
    for (const Pair& p : pairs) {
        dx.Int(p.edits->degrees, p.angle->m_nDegrees);
        dx.Int(p.edits->minutes, p.angle->m_nMinutes);
        dx.Double(p.edits->seconds, p.angle->m_dSeconds);
    }
    // This loop runs after every field is exchanged. On saving, the flag is read from the degrees
    // text only when no field failed. On loading, a negative angle with 0 degrees is written as
    // "-0" so that the sign still shows.
    for (const Pair& p : pairs) {
        if (dx.IsSaving() && !dx.Failed())
            p.angle->m_bNegative = StartsWithMinus(p.edits->degrees);
        else if (!dx.IsSaving() && p.angle->m_bNegative && p.angle->m_nDegrees == 0)
            p.edits->degrees->setText(QStringLiteral("-0"));
    }
}

void CConvertDlg::Refuse(const char* text)
{
    platform::MessageBox(text, MessageCaption(), platform::MB_OK, GetSafeHwnd());
}

void CConvertDlg::OnOK()
{
    if (!UpdateData(true))
        return;
    const Angle* angles[] = {&m_startLat, &m_endLat, &m_startLon, &m_endLon};
    // Seconds that are not finite also get the sixty message, and a value of exactly 60 is
    // refused.
    for (const Angle* a : angles)
        if (a->m_nMinutes >= 60 || a->m_dSeconds >= 60.0 || !std::isfinite(a->m_dSeconds))
            return Refuse(kSixtyMessage);
    // The order decides the message: 70 minutes with -5 seconds gets the sixty message, not the
    // negative one.
    for (const Angle* a : angles)
        if (a->m_nMinutes < 0 || a->m_dSeconds < 0.0)
            return Refuse(kNegativeMessage);
    // The limits compare decimal degrees, so 90° 0' 0.5" is refused while -90° 0' 0" passes.
    if (std::abs(ToDegrees(m_startLat)) > 90.0 || std::abs(ToDegrees(m_endLat)) > 90.0)
        return Refuse(kLatitudeMessage);
    if (std::abs(ToDegrees(m_startLon)) > 180.0 || std::abs(ToDegrees(m_endLon)) > 180.0)
        return Refuse(kLongitudeMessage);
    EndDialog(platform::IDOK);
}
