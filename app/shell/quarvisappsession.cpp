// The end of the program from outside it: termination signals, the session manager's
// question before a logout, and the main window destroyed by the window system.

#include "app/shell/quarvisapp.h"

#include "app/document/quarvisdoc.h"
#include "app/shell/mainframe.h"
#include "app/shell/productinfo.h"
#include "model/quarvisproject.h"
#include "platform/core/terminationsignals.h"
#include "platform/gui/windowdestroyedwatch.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QThread>

#if QT_CONFIG(sessionmanager)
#include <QSessionManager>
#endif

#include <cstdio>
#include <cstdlib>

int CQuarvisApp::Run()
{
    platform::TerminationSignals terminationSignals([this](int signal) { OnTerminationSignal(signal); });
    platform::WindowDestroyedWatch windowWatch(*m_pMainWnd, [this] { OnMainWindowDestroyed(); });
#if QT_CONFIG(sessionmanager)
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        QObject::connect(gui, &QGuiApplication::commitDataRequest, m_pMainWnd.get(),
                         [this](QSessionManager& manager) { OnCommitDataRequest(manager); }, Qt::DirectConnection);
#endif
    QCoreApplication::exec();
    m_pIdleWatch.reset();
    // The signals stay taken until the settings are written: one now waits for the end.
    return ExitInstance();
}

bool CQuarvisApp::HasUnsavedWork() const
{
    return m_pDoc && m_pDoc->HasUnsavedWork();
}

bool CQuarvisApp::IsInDialog()
{
    return QThread::currentThread()->loopLevel() > 1 || QApplication::activeModalWidget() ||
           QApplication::activePopupWidget();
}

void CQuarvisApp::StoreSettingsForEnd()
{
    if (m_pMainWnd)
        m_pMainWnd->SaveMarkerBarState();
    // Settings that were never loaded would overwrite the stored ones with defaults.
    if (!m_bSettingsLoaded)
        return;
    std::string file;
    if (!WriteSettings(file))
        std::fprintf(stderr, "%s: The settings could not be saved to %s.\n", GetProductName(), file.c_str());
}

void CQuarvisApp::ReportUnsavedWork(const std::string& why) const
{
    if (!HasUnsavedWork())
        return;
    std::string project = m_pDoc->GetPathName();
    // A new project that was never saved is named as the Project Manager proposed it.
    if (project.empty() && m_pDoc->m_pProject)
        project = m_pDoc->m_pProject->GetPathName() + ".qvx";
    std::fprintf(stderr, "%s: %s; the unsaved changes to the project %s are not saved.\n", GetProductName(),
                 why.c_str(), project.c_str());
    std::fflush(stderr);
}

void CQuarvisApp::OnTerminationSignal(int signal)
{
    // A request already under way, or nothing to ask about while a dialog holds the
    // program: nothing waits for the dialog's answer.
    if (m_nEndSignal != 0 || m_bMainWindowGone || (!HasUnsavedWork() && IsInDialog()))
        EndAtOnce(signal);
    // Written now: the session may end with the next signal, which nobody can catch.
    StoreSettingsForEnd();
    m_nEndSignal = signal;
    ScheduleEnd();
}

void CQuarvisApp::EndAtOnce(int signal)
{
    ReportUnsavedWork("ended by " + platform::TerminationSignals::Name(signal));
    StoreSettingsForEnd();
    // Nothing reads a dialog's backup once the program has gone.
    if (m_pDoc)
        m_pDoc->RemoveSessionFiles();
    std::fflush(nullptr);
    // Not back into the code of the dialog or question that is up: whatever it would do
    // next (a save, a copy, more questions) is not done. Every file is whole, as every
    // writer replaces its file at once; a temporary file of a copy under way is removed
    // the next time the program writes into its folder.
    std::_Exit(128 + signal);
}

void CQuarvisApp::OnMainWindowDestroyed()
{
    m_bMainWindowGone = true;
    ScheduleEnd();
}

void CQuarvisApp::ScheduleEnd()
{
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (m_pIdleWatch || !dispatcher || !m_pMainWnd)
        return;
    m_pIdleWatch = std::make_unique<QObject>();
    // A loop about to wait for events while no dialog is up is the main loop, with nothing
    // of the program under way: no other code runs between its events (a copy or a
    // printout processes events without waiting, under its own dialog).
    QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, m_pIdleWatch.get(), [this] {
        if (m_bEndQueued || IsInDialog())
            return;
        m_bEndQueued = true;
        QMetaObject::invokeMethod(
            m_pMainWnd.get(),
            [this] {
                m_bEndQueued = false;
                EndWhenIdle();
            },
            Qt::QueuedConnection);
    });
}

void CQuarvisApp::EndWhenIdle()
{
    if ((m_nEndSignal == 0 && !m_bMainWindowGone) || IsInDialog())
        return;
    m_pIdleWatch.reset();
    if (m_bMainWindowGone) {
        ReportUnsavedWork("the main window was destroyed by the window system");
        if (m_pDoc)
            m_pDoc->SetModifiedFlag(false);
        m_nEndSignal = 0;
        m_pMainWnd->close();
        return;
    }
    if (HasUnsavedWork()) {
        // The question comes over the main window, where the user sees it.
        m_pMainWnd->setWindowState(m_pMainWnd->windowState() & ~Qt::WindowMinimized);
        m_pMainWnd->raise();
        m_pMainWnd->activateWindow();
    }
    // Cancel in the question, or a save that fails, keeps the program; the next signal
    // asks again.
    m_pMainWnd->close();
    m_nEndSignal = 0;
}

bool CQuarvisApp::CommitData(bool allowsInteraction)
{
    StoreSettingsForEnd();
    if (!HasUnsavedWork())
        return false;
    if (!allowsInteraction) {
        // Nothing is written unasked: the user may have meant to drop these changes.
        ReportUnsavedWork("the session ends and the session manager allows no question");
        return false;
    }
    if (IsInDialog())
        return true;
    // No leaves the changes marked unsaved: another program may still cancel the logout,
    // and then the work goes on with them.
    return m_pDoc->AskToSave() == 0;
}

void CQuarvisApp::OnCommitDataRequest(QSessionManager& manager)
{
#if QT_CONFIG(sessionmanager)
    // Leave to ask is asked for only when there is something to ask about: it holds up
    // the other programs of the session.
    const bool ask = HasUnsavedWork() && manager.allowsInteraction();
    if (CommitData(ask))
        manager.cancel();
    if (ask)
        manager.release();
#else
    (void)manager;
#endif
}
