/*
 * Implements the dialog base. OnInitDialog fills the controls once, before the first show. accept
 * and reject send Return, Escape and the buttons to OnOK and OnCancel, and OK closes the dialog
 * only after UpdateData has validated and committed every member.
 */
#include "datadlg.h"

#include "platform/core/settings.h"

#include <QBoxLayout>
#include <QPushButton>

namespace platform {

// The program's boxes all carry its title, whatever the executable is called.
DataDialog::DataDialog(QWidget* parent) : QDialog(parent), m_messageCaption(Settings::kApplication)
{
}

bool DataDialog::UpdateData(bool save)
{
    // The exchange shows its refusal box over this dialog, and the members change only through
    // Commit, once every value has passed.
    DataExchange dx(save, m_messageCaption, this);
    DoDataExchange(dx);
    if (dx.Failed())
        return false;
    dx.Commit();
    return true;
}

void DataDialog::InitDialog()
{
    if (m_bInitialized)
        return;
    m_bInitialized = true;
    OnInitDialog();
}

int DataDialog::DoModal()
{
    // Reset first so that a dialog closed without EndDialog, or run a second time, reports
    // IDCANCEL.
    m_nModalResult = IDCANCEL;
    InitDialog();
    exec();
    return m_nModalResult;
}

void DataDialog::EndDialog(int result)
{
    m_nModalResult = result;
    // Any result other than IDOK closes as Rejected, yet DoModal still returns the exact value.
    QDialog::done(result == IDOK ? QDialog::Accepted : QDialog::Rejected);
}

void DataDialog::accept()
{
    OnOK();
}

void DataDialog::reject()
{
    OnCancel();
}

void DataDialog::DoDataExchange(DataExchange&) {}

bool DataDialog::OnInitDialog()
{
    UpdateData(false);
    return true;
}

void DataDialog::OnOK()
{
    // On a refused value the dialog stays open, with the focus on the control that Fail chose.
    if (UpdateData(true))
        EndDialog(IDOK);
}

void DataDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

void DataDialog::CreateOkCancel(QPushButton*& ok, QPushButton*& cancel)
{
    // Both buttons are parented to the dialog, which deletes them; the caller only places the
    // layout.
    ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setDefault(true);
    cancel = new QPushButton(QStringLiteral("Cancel"), this);
    connect(ok, &QPushButton::clicked, this, &DataDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &DataDialog::reject);
}

QBoxLayout* DataDialog::CreateSpreadOkCancelButtons(QPushButton*& ok, QPushButton*& cancel)
{
    CreateOkCancel(ok, cancel);
    auto* layout = new QHBoxLayout;
    // Three equal stretches share the spare room, so the two buttons sit evenly spaced.
    layout->addStretch(1);
    layout->addWidget(ok);
    layout->addStretch(1);
    layout->addWidget(cancel);
    layout->addStretch(1);
    return layout;
}

QBoxLayout* DataDialog::CreateOkCancelButtons(QPushButton*& ok, QPushButton*& cancel, Qt::Orientation orientation)
{
    CreateOkCancel(ok, cancel);
    QBoxLayout* layout = nullptr;
    if (orientation == Qt::Horizontal) {
        layout = new QHBoxLayout;
        layout->addStretch(1);
        layout->addWidget(ok);
        layout->addWidget(cancel);
    } else {
        layout = new QVBoxLayout;
        layout->addWidget(ok);
        layout->addWidget(cancel);
        layout->addStretch(1);
    }
    return layout;
}

void DataDialog::showEvent(QShowEvent* event)
{
    InitDialog();
    QDialog::showEvent(event);
}

}  // namespace platform
