#pragma once

#include "platform/gui/datadlg.h"

class QLineEdit;
class QPushButton;

// "Convert baseline project to GPS project": latitude and longitude of the baseline's
// start and end point in degrees, minutes and seconds. OK refuses minutes or seconds
// outside 0 to 60 and positions that are no place on earth.
class CConvertDlg : public platform::DataDialog {
    Q_OBJECT

public:
    // One angle as the user types it. The sign of the degrees holds for the whole angle;
    // negative is also set by a "-0" in the degrees, which the int cannot carry.
    struct Angle {
        int m_nDegrees = 0;
        int m_nMinutes = 0;
        double m_dSeconds = 0.0;
        bool m_bNegative = false;
    };

    explicit CConvertDlg(QWidget* parent = nullptr);
    ~CConvertDlg() override;

    // Decimal degrees: the sign of the degrees times (|degrees| + minutes / 60 + seconds / 3600).
    static double ToDegrees(const Angle& angle);

    Angle m_startLat;
    Angle m_endLat;
    Angle m_startLon;
    Angle m_endLon;

    static const char* const kSixtyMessage;
    static const char* const kNegativeMessage;
    static const char* const kLatitudeMessage;
    static const char* const kLongitudeMessage;

    // Controls, for the callers' tests: degrees, minutes and seconds of each record.
    struct AngleEdits {
        QLineEdit* degrees = nullptr;
        QLineEdit* minutes = nullptr;
        QLineEdit* seconds = nullptr;
    };
    AngleEdits m_wndStartLat;
    AngleEdits m_wndEndLat;
    AngleEdits m_wndStartLon;
    AngleEdits m_wndEndLon;
    QPushButton* m_okButton = nullptr;
    QPushButton* m_cancelButton = nullptr;

protected:
    void DoDataExchange(platform::DataExchange& dx) override;
    void OnOK() override;

private:
    void Refuse(const char* text);
};
