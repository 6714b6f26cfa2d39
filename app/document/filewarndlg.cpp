/*
 * Builds a modal warning with a text label, a "don't show again" checkbox and Yes/No buttons laid
 * out under it; Yes accepts, No rejects, and the data exchange links the checkbox to
 * m_bDontShowAgain, which the caller reads after the dialog closes.
 */
#include "app/document/filewarndlg.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// The embedded line breaks set where the label wraps.
const char* const CFileWarnDlg::kText =
    "If the radar data files have the same\nname this operation will overwrite \nfiles in the current project "
    "directory.\nContinue?";

CFileWarnDlg::CFileWarnDlg(QWidget* parent) : platform::DataDialog(parent)
{
    setWindowTitle(QStringLiteral("Warning"));
    m_labelText = new QLabel(QString::fromLatin1(kText), this);
    m_checkDontShow = new QCheckBox(QStringLiteral("Don't show this warning in the future."), this);
    m_yesButton = new QPushButton(QStringLiteral("&Yes"), this);
    m_noButton = new QPushButton(QStringLiteral("&No"), this);
    // Enter presses Yes.
    m_yesButton->setDefault(true);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_yesButton);
    buttons->addWidget(m_noButton);
    auto* top = new QVBoxLayout(this);
    top->addWidget(m_labelText);
    top->addWidget(m_checkDontShow);
    top->addLayout(buttons);

    connect(m_yesButton, &QPushButton::clicked, this, &CFileWarnDlg::accept);
    connect(m_noButton, &QPushButton::clicked, this, &CFileWarnDlg::reject);
}

CFileWarnDlg::~CFileWarnDlg() = default;

void CFileWarnDlg::DoDataExchange(platform::DataExchange& dx)
{
    // The checkbox's state is kept in m_bDontShowAgain as an int.
    dx.Check(m_checkDontShow, m_bDontShowAgain);
}
