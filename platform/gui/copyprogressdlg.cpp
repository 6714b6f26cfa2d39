/*
 * Drives a copy job's progress dialog: the copy scope calls OnPiece after each piece and the
 * removal scope calls OnRemovalPause, both through lambdas bound in the constructor. OnPiece
 * defers to a test responder, or builds the dialog once kShowAfterMs has passed, updates it and
 * processes events. Its return value tells the job whether to go on. Cancel only sets a flag and
 * disables the button; the next OnPiece reports it.
 */
#include "copyprogressdlg.h"

#include "guimessagebox.h"

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <functional>
#include <utility>

namespace platform {
namespace {

CopyProgressResponder& Responder()
{
    static CopyProgressResponder responder;
    return responder;
}

std::string NameOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Percent of a file, without overflow for large ones.
int Percent(std::uint64_t copied, std::uint64_t size)
{
    // An empty file or a finished one shows as full.
    if (size == 0 || copied >= size)
        return 100;
    // The divisor size / 100 + 1 is never zero and copied is never multiplied, so huge sizes stay
    // in range; 5,000 of 10,000 bytes gives 5000 / 101 = 49.
    return static_cast<int>(copied / (size / 100 + 1));
}

// Cancel keeps the dialog up, its button disabled, until the copy has stopped: hidden,
// it would let the other windows take input while the job takes back its files.
class CancelDialog : public QDialog {
public:
    CancelDialog(QWidget* parent, std::function<void()> onCancel) : QDialog(parent), m_onCancel(std::move(onCancel)) {}
    // The Cancel button, Escape and the close box all land here, and none of them closes the
    // dialog.
    void reject() override { m_onCancel(); }

private:
    std::function<void()> m_onCancel;
};

}  // namespace

void SetCopyProgressResponder(CopyProgressResponder responder)
{
    Responder() = std::move(responder);
}

// m_scope and m_pauses are declared last, so they are built after the fields their lambdas use and
// destroyed before the dialog goes.
CopyProgressDlg::CopyProgressDlg(const std::string& caption, WindowHandle owner)
    : m_caption(caption),
      m_owner(owner),
      m_scope([this](const CopyProgress& p) { return OnPiece(p); }),
      m_pauses([this] { OnRemovalPause(); })
{
    m_clock.start();
}

CopyProgressDlg::~CopyProgressDlg() = default;

void CopyProgressDlg::Show()
{
    QWidget* owner = WidgetFromHandle(m_owner);
    if (!owner)
        owner = QApplication::activeWindow();
    // findChild finds the only push button, Cancel; the next OnPiece reads the flag.
    m_dialog = std::make_unique<CancelDialog>(owner, [this] {
        m_cancelPressed = true;
        m_dialog->findChild<QPushButton*>()->setEnabled(false);
    });
    m_dialog->setWindowTitle(QString::fromStdString(m_caption));
    m_dialog->setWindowModality(Qt::ApplicationModal);
    auto* layout = new QVBoxLayout(m_dialog.get());
    m_label = new QLabel(m_dialog.get());
    m_label->setMinimumWidth(360);
    layout->addWidget(m_label);
    m_bar = new QProgressBar(m_dialog.get());
    m_bar->setRange(0, 100);
    layout->addWidget(m_bar);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* cancel = new QPushButton(QObject::tr("Cancel"), m_dialog.get());
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    // The button, Escape and the close box all stop the copy.
    QObject::connect(cancel, &QPushButton::clicked, m_dialog.get(), &QDialog::reject);
    m_dialog->show();
}

bool CopyProgressDlg::OnPiece(const CopyProgress& progress)
{
    if (Responder())
        return Responder()(progress);
    // Without a QApplication no dialog can exist, so the copy simply goes on.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return true;
    if (!m_dialog && m_clock.elapsed() >= kShowAfterMs)
        Show();
    if (m_dialog) {
        // The label is rewritten only when the target file changes, not for every piece.
        if (m_shownTarget != progress.target) {
            m_shownTarget = progress.target;
            m_label->setText(QObject::tr("Copying %1").arg(QString::fromStdString(NameOf(progress.target))));
        }
        m_bar->setValue(Percent(progress.copied, progress.size));
    }
    // Until the dialog blocks them, clicks and keys wait: nothing else starts meanwhile.
    QCoreApplication::processEvents(m_dialog ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    return !m_cancelPressed;
}

void CopyProgressDlg::OnRemovalPause()
{
    if (Responder() || !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    QCoreApplication::processEvents(m_dialog ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
}

}  // namespace platform
