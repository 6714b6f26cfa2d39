#pragma once

#include <QDialog>

#include <memory>

class CVersionInfo;
class QLabel;
class QPushButton;

// Help > About: the program's picture, name, copyright and build.
class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    // The texts come from `info`, or from the program's own version strings without one.
    explicit CAboutDlg(QWidget* parent = nullptr, const CVersionInfo* info = nullptr);
    ~CAboutDlg() override;

    // Fills the texts from the version strings; done by the constructor.
    bool OnInitDialog();

    QLabel* m_wndCopyright = nullptr;
    QLabel* m_wndProduct = nullptr;
    QLabel* m_wndBuild = nullptr;
    QPushButton* m_btnOK = nullptr;

private:
    const CVersionInfo* m_pInfo;
};
