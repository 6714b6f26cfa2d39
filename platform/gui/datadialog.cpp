/*
 * Gives dialogs a data-exchange lifecycle. OnInitDialog runs once, before the first show, to fill
 * the controls. OK saves and validates through UpdateData and ends the dialog only on success, and
 * DoModal returns whatever result EndDialog recorded.
 */
#include "datadialog.h"

#include <QCoreApplication>

namespace platform {

DataDialog::DataDialog(QWidget* parent) : QDialog(parent)
{
    const QByteArray name = QCoreApplication::applicationName().toUtf8();
    // The UTF-8 bytes are copied together with their length, so the caption is exactly the
    // application name.
    m_messageCaption.assign(name.constData(), static_cast<std::size_t>(name.size()));
}

bool DataDialog::UpdateData(bool save)
{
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
    // Reset here so that a dialog closed without EndDialog reports IDCANCEL.
    m_nModalResult = IDCANCEL;
    InitDialog();
    exec();
    return m_nModalResult;
}

void DataDialog::EndDialog(int result)
{
    m_nModalResult = result;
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
    if (UpdateData(true))
        EndDialog(IDOK);
}

void DataDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

void DataDialog::showEvent(QShowEvent* event)
{
    InitDialog();
    QDialog::showEvent(event);
}

}  // namespace platform
