#pragma once

#include "platform/gui/datadlg.h"

#include <array>
#include <string>

class QLineEdit;

// Page "Markers" of the Options sheet: the names of marker types 1 to 7, each beside a
// swatch of its colour.
class CMyPropertyPage3 : public platform::DataDialog {
    Q_OBJECT
public:
    static constexpr int kTypes = 7;

    explicit CMyPropertyPage3(QWidget* parent = nullptr);

    std::array<QLineEdit*, kTypes> m_wndColor{};
    std::array<std::string, kTypes> m_strTypeName;
    std::array<QLineEdit*, kTypes> m_editTypeName{};

protected:
    void DoDataExchange(platform::DataExchange& dx) override;
    void keyPressEvent(QKeyEvent* event) override;
};
