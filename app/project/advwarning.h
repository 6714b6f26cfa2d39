#pragma once

#include "platform/gui/datadlg.h"

class QCheckBox;
class QLabel;
class QPixmap;
class QPushButton;

// "WARNING" before the geometry of a profile is edited. The caller keeps whether it is
// to be shown again; Cancel leaves m_bShowAgain as the caller set it.
class CAdvWarning : public platform::DataDialog {
    Q_OBJECT

public:
    explicit CAdvWarning(QWidget* parent = nullptr);
    ~CAdvWarning() override;

    int m_bShowAgain = 1;

    // Controls, for the callers' tests.
    QCheckBox* m_checkShowAgain = nullptr;
    QLabel* m_labelText = nullptr;
    QLabel* m_labelPicture = nullptr;
    QPushButton* m_okButton = nullptr;
    QPushButton* m_cancelButton = nullptr;

    // The yellow warning triangle, 38 x 39 pixels.
    static QPixmap WarningPicture();

protected:
    void DoDataExchange(platform::DataExchange& dx) override;
    void showEvent(QShowEvent* event) override;
};
