#include "printprogressdlg.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <utility>

namespace platform {
namespace {

PrintProgressHandler& Responder()
{
    static PrintProgressHandler responder;
    return responder;
}

}  // namespace

PrintProgressDlg::PrintProgressDlg(const QString& job, int count, QWidget* parent)
    : QDialog(parent), m_nCount(count)
{
    setWindowTitle(QStringLiteral("Printing"));
    setWindowModality(Qt::ApplicationModal);
    auto* layout = new QVBoxLayout(this);
    auto* labelJob = new QLabel(job, this);
    labelJob->setTextFormat(Qt::PlainText);
    layout->addWidget(labelJob);
    m_labelPage = new QLabel(this);
    layout->addWidget(m_labelPage);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    m_btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    buttons->addWidget(m_btnCancel);
    buttons->addStretch();
    layout->addLayout(buttons);
    connect(m_btnCancel, &QPushButton::clicked, this, &PrintProgressDlg::reject);
    // Room for the widest page text, so that the dialog does not grow while it prints.
    m_labelPage->setText(QStringLiteral("Page %1 of %1").arg(count));
    setMinimumWidth(std::max(sizeHint().width(), 300));
    SetPage(1, 1);
}

void PrintProgressDlg::SetPage(int page, int index)
{
    m_labelPage->setText(page == index ? QStringLiteral("Page %1 of %2").arg(page).arg(m_nCount)
                                       : QStringLiteral("Page %1 (%2 of %3)").arg(page).arg(index).arg(m_nCount));
}

void PrintProgressDlg::ProcessEvents()
{
    if (!m_bWaitedForScreen && isVisible() && windowHandle() && !windowHandle()->isExposed()) {
        // Shown but not yet on the screen: wait a moment, once, so that it is seen before
        // the first page keeps the program busy (hidden later, on another desktop or
        // iconified, it holds up no page).
        m_bWaitedForScreen = true;
        QElapsedTimer waited;
        waited.start();
        while (!windowHandle()->isExposed() && waited.elapsed() < 200)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void PrintProgressDlg::reject()
{
    m_bCancelled = true;
    m_btnCancel->setEnabled(false);
}

void SetPrintProgressResponder(PrintProgressHandler responder)
{
    Responder() = std::move(responder);
}

void RespondToPrintProgress(PrintProgressDlg& dialog)
{
    if (Responder())
        Responder()(dialog);
}

}  // namespace platform
