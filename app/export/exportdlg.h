#pragma once

#include "platform/gui/datadlg.h"

#include <string>

class QCheckBox;
class QLabel;
class QPushButton;
class QSpinBox;

// "Export to DXF": which objects go into the drawing and the radius of the marker
// circles. The caller sets the project version and the marker count text, runs DoModal
// and reads the members after IDOK.
class CExportDlg : public platform::DataDialog {
    Q_OBJECT

public:
    explicit CExportDlg(QWidget* parent = nullptr);
    ~CExportDlg() override;

    // Baselines exist only in projects of version 1 and 3; other versions hide the box.
    void SetMode(int version) { m_nMode = version; }
    // "(selected / all)" markers.
    void SetCountText(const std::string& text) { m_strCount = text; }

    // The radius edit and its arrows work only while markers are exported.
    void OnMarkers();

    int m_nMode = 1;
    int m_bBaseLine = 1;
    int m_bProfiles = 1;
    int m_bMarkers = 1;
    std::string m_strCount;
    int m_nRadius = 1;  // circle radius in tenths of the length unit, 1 to 1000

    static constexpr int kMinRadius = 1;
    static constexpr int kMaxRadius = 1000;

    // Controls, for the callers' tests. The radius edit and its spin arrows are one control.
    QCheckBox* m_wndBaseLine = nullptr;
    QCheckBox* m_wndProfiles = nullptr;
    QCheckBox* m_wndMarkers = nullptr;
    QLabel* m_wndCount = nullptr;
    QSpinBox* m_wndRadius = nullptr;
    QPushButton* m_okButton = nullptr;
    QPushButton* m_cancelButton = nullptr;

protected:
    void DoDataExchange(platform::DataExchange& dx) override;
    bool OnInitDialog() override;
};
