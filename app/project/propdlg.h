#pragma once

#include "platform/gui/datadlg.h"

#include <string>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// "Advanced properties": the baseline of one profile and the profile's place against
// it. The caller fills the members (in display units), runs DoModal and reads them
// back after IDOK; the dialog itself touches neither the project nor the settings.
class CPropDlg : public platform::DataDialog {
    Q_OBJECT

public:
    explicit CPropDlg(QWidget* parent = nullptr);
    ~CPropDlg() override;

    float m_fDistToStart = 0.0f;     // X_DIST2BASE
    float m_fAngle = 0.0f;           // X_ANGLE, degrees
    float m_fDistToCrossing = 0.0f;  // X_LENGTH
    std::string m_strProfile;
    std::string m_strSamples;
    std::string m_strTraces;
    // Behind start x, start y, end x, end y, distance to start, distance to crossing.
    std::string m_strUnits[6] = {"m", "m", "m", "m", "m", "m"};
    double m_dStartY = 0.0;
    double m_dStartX = 0.0;
    double m_dEndY = 0.0;
    double m_dEndX = 0.0;
    int m_bOpposite = 0;
    int m_bRecalcDirections = 0;
    QCheckBox* m_btnOpposite = nullptr;

    // Controls, for the callers' tests.
    QLineEdit* m_editStartX = nullptr;
    QLineEdit* m_editStartY = nullptr;
    QLineEdit* m_editEndX = nullptr;
    QLineEdit* m_editEndY = nullptr;
    QLineEdit* m_editDistToStart = nullptr;
    QLineEdit* m_editAngle = nullptr;
    QLineEdit* m_editDistToCrossing = nullptr;
    QLabel* m_labelProfile = nullptr;
    QLabel* m_labelSamples = nullptr;
    QLabel* m_labelTraces = nullptr;
    QLabel* m_labelUnits[6] = {};
    QCheckBox* m_checkRecalcDirections = nullptr;
    QPushButton* m_okButton = nullptr;
    QPushButton* m_cancelButton = nullptr;

    static const char* const kCoordinateMessage;
    static const char* const kCoordinateCaption;

    void OnRecalcDirections();

protected:
    void DoDataExchange(platform::DataExchange& dx) override;
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

private:
    // The values the caller gave: a refused OK or a Cancel puts them back.
    struct Given {
        float distToStart, angle, distToCrossing;
        double startX, startY, endX, endY;
        int opposite, recalc;
    };
    Given TakeValues() const;
    void PutValues(const Given& values);

    Given m_given{};
};
