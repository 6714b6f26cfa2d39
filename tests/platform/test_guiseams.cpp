// The window services of the platform layer: user messages, file dialogs, the dialog
// base's data exchange, the wait cursor and the progress dialog of copies.

#include "platform/core/atomicfile.h"
#include "platform/core/copyfile.h"
#include "platform/core/fileremoval.h"
#include "platform/core/messagetarget.h"
#include "platform/core/pathcase.h"
#include "platform/gui/copyprogressdlg.h"
#include "platform/gui/datadlg.h"
#include "platform/gui/dirdlg.h"
#include "platform/gui/filedlg.h"
#include "platform/gui/guimessagebox.h"
#include "platform/gui/waitcursor.h"
#include "testsupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QFileDialog>
#include <QLabel>
#include <QProgressBar>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

// One delivery as the recorder saw it: the message id and both parameters, kept in arrival order.
struct Received {
    std::uint32_t msg;
    platform::WPARAM wParam;
    platform::LPARAM lParam;
};

// Logs every delivery and answers with twice wParam, so a test can tell that a returned result
// came from this handler.
class Recorder : public platform::MessageTarget {
public:
    platform::LRESULT OnMessage(std::uint32_t msg, platform::WPARAM wParam, platform::LPARAM lParam) override
    {
        received.push_back({msg, wParam, lParam});
        // With wParam 42, the result must be 84, as the test below checks.
        return static_cast<platform::LRESULT>(wParam) * 2;
    }
    std::vector<Received> received;
};

TEST(WindowMessages, SendDeliversAtOnceAndReturnsTheResult)
{
    Recorder target;
    // The recorded id is checked as 0x401, so WM_USER + 1 here is 0x401.
    EXPECT_EQ(84, platform::SendMessage(&target, platform::WM_USER + 1, 42, -7));
    ASSERT_EQ(1u, target.received.size());
    EXPECT_EQ(0x401u, target.received[0].msg);
    EXPECT_EQ(42u, target.received[0].wParam);
    EXPECT_EQ(-7, target.received[0].lParam);
    // A null target gets no delivery, and SendMessage answers 0.
    EXPECT_EQ(0, platform::SendMessage(nullptr, 0x401, 1, 0));
}

TEST(WindowMessages, PostedMessagesArriveThroughTheEventLoopInOrder)
{
    Recorder target;
    ASSERT_TRUE(platform::PostMessage(&target, 0x500, 1, 0));
    ASSERT_TRUE(platform::PostMessage(&target, 0x500, 2, 0));
    // Posting only queues: nothing is delivered until the event loop runs.
    EXPECT_TRUE(target.received.empty());
    // One round of events delivers both messages, in the order they were posted.
    QCoreApplication::processEvents();
    ASSERT_EQ(2u, target.received.size());
    EXPECT_EQ(1u, target.received[0].wParam);
    EXPECT_EQ(2u, target.received[1].wParam);
    // Posting to null fails, so nothing is queued.
    EXPECT_FALSE(platform::PostMessage(nullptr, 0x500, 1, 0));
}

TEST(WindowMessages, APostedMessageToADestroyedTargetIsDropped)
{
    auto target = std::make_unique<Recorder>();
    ASSERT_TRUE(platform::PostMessage(target.get(), 0x500, 9, 0));
    // The target goes before the event loop runs, so the queued message must find it gone and be
    // dropped.
    target.reset();
    QCoreApplication::processEvents();  // would touch freed memory if delivered
    SUCCEED();
}

// Installs a responder that records each request and returns the current answer, so the dialog
// functions run without a window; an empty answer stands for Cancel.
class FileDialogTest : public testing::Test {
protected:
    void SetUp() override
    {
        platform::SetFileDialogResponder([this](const platform::FileDialogRequest& request) {
            requests.push_back(request);
            return answer;
        });
    }
    // Clearing the responder brings back the real dialog, which the filter test below opens.
    void TearDown() override { platform::SetFileDialogResponder({}); }

    std::vector<platform::FileDialogRequest> requests;
    std::optional<std::string> answer;
};

TEST_F(FileDialogTest, TheResponderSeesTheRequestAndItsAnswerGetsTheDefaultExtension)
{
    struct Case {
        const char* answer;
        const char* path;
    };
    // The default extension "fdf" is added only when the last path component has none. An existing
    // extension, even another one such as .txt, is kept, and a dot in a folder name is ignored
    // with either separator.
    const Case cases[] = {
        {"/data/list", "/data/list.fdf"},
        {"/data/list.fdf", "/data/list.fdf"},
        {"/data/list.txt", "/data/list.txt"},
        {"/data.d/list", "/data.d/list.fdf"},  // a dot in a folder is not an extension
        {"C:\\data.d\\list", "C:\\data.d\\list.fdf"},
    };
    for (const Case& c : cases) {
        answer = c.answer;
        std::string path;
        // The same request each time, so the responder records one request per case.
        ASSERT_TRUE(platform::SaveFileDialog("fdf", "/old/name.fdf", "GPR filter files (*.fdf)|*.fdf",
                                             platform::OFN_OVERWRITEPROMPT, nullptr, path));
        EXPECT_EQ(c.path, path) << c.answer;
    }
    ASSERT_FALSE(requests.empty());
    // The last request shows the responder gets the arguments as given, with the filter still in
    // the Windows "description|pattern" form.
    const platform::FileDialogRequest& request = requests.back();
    EXPECT_TRUE(request.save);
    EXPECT_EQ("fdf", request.defaultExtension);
    EXPECT_EQ("/old/name.fdf", request.fileName);
    EXPECT_EQ("GPR filter files (*.fdf)|*.fdf", request.filter);
    EXPECT_EQ(platform::OFN_OVERWRITEPROMPT, request.flags);
}

TEST_F(FileDialogTest, CancelLeavesThePathAlone)
{
    answer.reset();
    std::string path = "unchanged";
    // With Cancel, the dialog answers false and the path keeps its old value.
    EXPECT_FALSE(platform::OpenFileDialog("fdf", "", "GPR filter files (*.fdf)|*.fdf", platform::OFN_FILEMUSTEXIST,
                                          nullptr, path));
    EXPECT_EQ("unchanged", path);
    ASSERT_EQ(1u, requests.size());
    // The open dialog sends save as false.
    EXPECT_FALSE(requests[0].save);
}

// File and folder choices go through one responder; each call uses the next queued answer, in
// order.
TEST(FileDialogSeam, MultipleChoicesAndFoldersGoThroughTheSameResponder)
{
    std::vector<platform::FileDialogRequest> requests;
    std::deque<platform::FileDialogAnswer> answers;
    platform::SetFileDialogResponder([&](const platform::FileDialogRequest& request) {
        requests.push_back(request);
        platform::FileDialogAnswer answer = answers.front();
        answers.pop_front();
        return answer;
    });

    platform::FileDialogRequest request;
    request.defaultExtension = "rd3";
    // Multiple selection: the answer is a list of paths.
    request.flags = platform::OFN_ALLOWMULTISELECT | platform::OFN_FILEMUSTEXIST;
    answers.push_back(platform::FileDialogAnswer(std::vector<std::string>{"/d/B.rd3", "/d/A", "/d/C.RD7"}));
    std::vector<std::string> paths;
    ASSERT_TRUE(platform::RunFileDialog(request, paths));
    // Each path gets the default extension on its own, so "/d/A" becomes "/d/A.rd3". "/d/C.RD7"
    // keeps its own extension, whatever its case.
    EXPECT_EQ((std::vector<std::string>{"/d/B.rd3", "/d/A.rd3", "/d/C.RD7"}), paths);
    answers.push_back(std::nullopt);
    // Cancel answers false and leaves the three earlier paths in place.
    EXPECT_FALSE(platform::RunFileDialog(request, paths));
    EXPECT_EQ(3u, paths.size());

    platform::CDirDialog chooser;
    chooser.m_strStartFolder = "/data/";
    answers.push_back(std::optional<std::string>("/data/site"));
    ASSERT_TRUE(chooser.DoBrowse(nullptr));
    EXPECT_EQ("/data/site", chooser.m_strFolder);  // a folder gets no default extension
    // Two file requests and one folder request so far.
    ASSERT_EQ(2u + 1u, requests.size());
    EXPECT_TRUE(requests.back().folder);
    EXPECT_EQ("Open", requests.back().title);
    // The folder request has the title "Open" and starts at the start folder, given as its file
    // name.
    EXPECT_EQ("/data/", requests.back().fileName);
    answers.push_back(std::nullopt);
    EXPECT_FALSE(chooser.DoBrowse(nullptr));
    // A cancelled browse keeps the folder chosen before.
    EXPECT_EQ("/data/site", chooser.m_strFolder);
    // A root that does not exist: nothing to browse.
    chooser.m_strRootFolder = "/no/such/folder";
    // With a root folder that does not exist, DoBrowse fails without asking the responder, so the
    // count stays at four.
    EXPECT_FALSE(chooser.DoBrowse(nullptr));
    EXPECT_EQ(4u, requests.size());
    platform::SetFileDialogResponder({});
}

TEST(FileDialogFilters, WindowsFilterStringsBecomeQtNameFilters)
{
    // Each description and pattern pair becomes one Qt filter, and pairs are joined by ";;".
    EXPECT_EQ("GPR filter files (*.fdf)", platform::QtNameFilters("GPR filter files (*.fdf)|*.fdf").toStdString());
    // Patterns split by ';' are listed inside the parentheses with spaces, the description's own
    // parenthesised part is replaced by them, and the closing "||" ends the list.
    EXPECT_EQ("Text (*.txt *.text);;All files (*.*)",
              platform::QtNameFilters("Text (*.txt)|*.txt;*.text|All files (*.*)|*.*||").toStdString());
    // A description without parentheses gets its patterns added after it.
    EXPECT_EQ("Pictures (*.png)", platform::QtNameFilters("Pictures|*.png").toStdString());
}

TEST(FileDialogFilters, TheDialogListsTheFilesOfItsDefaultExtensionFirst)
{
    const std::string radar = "Kavrel (*.rd3)|*.rd3|Kavrel (*.rd7)|*.rd7|All files (*.*)|*.*||";
    // The filter chosen is the one whose pattern names the extension.
    EXPECT_EQ("Kavrel (*.rd7)", platform::NameFilterOfExtension(radar, "rd7").toStdString());
    // The extension matches in any case: "RD3" finds *.rd3.
    EXPECT_EQ("Kavrel (*.rd3)", platform::NameFilterOfExtension(radar, "RD3").toStdString());
    EXPECT_EQ("Text (*.txt *.text)", platform::NameFilterOfExtension("Text|*.txt;*.text", "text").toStdString());
    // An extension no pattern names, or an empty one, gives an empty filter.
    EXPECT_TRUE(platform::NameFilterOfExtension(radar, "qvx").isEmpty());
    EXPECT_TRUE(platform::NameFilterOfExtension(radar, "").isEmpty());

    // The real dialog opens on that filter: a 32-bit project's .rd7 files are listed at once.
    QString shown;
    // OpenFileDialog blocks in the real dialog's own event loop, so this polls every 10 ms until
    // the dialog is the active modal widget. It then reads the filter shown and rejects the
    // dialog.
    std::function<void()> look = [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            QTimer::singleShot(10, look);
            return;
        }
        shown = dialog->selectedNameFilter();
        dialog->reject();
    };
    QTimer::singleShot(0, look);
    std::string path;
    // No responder is installed, so a real QFileDialog opens, and the rejection makes it answer
    // false.
    EXPECT_FALSE(platform::OpenFileDialog("rd7", "", radar, platform::OFN_FILEMUSTEXIST, nullptr, path));
    EXPECT_EQ("Kavrel (*.rd7)", shown.toStdString());
}

// A file the save dialog's check refuses is told over the dialog, before any question
// whether to replace it, and the dialog stays open for another name. Through a
// responder, the dialog is asked again with the refused name.
TEST(FileDialogRefusal, ARefusedFileIsToldAndTheDialogComesBack)
{
    const std::string dir = testsupport::ScratchDir();
    testsupport::WriteFile(dir + "/Site.qvx", "VERSION:1\r\n");
    // Refuses any path ending in "site.qvx", in any case, with a message; an empty string lets the
    // path through.
    const platform::FileRefusal refuse = [](const std::string& path) {
        return path.size() >= 8 && platform::EqualsNoCase(path.substr(path.size() - 8), "site.qvx")
                   ? path + " is refused."
                   : std::string();
    };
    // Clears the recorded boxes, so only those this dialog shows are counted.
    testsupport::ResetBoxes();
    bool stayedOpen = false;
    bool askedToReplace = false;
    // Drives the real save dialog: first the refused file, then a new name.
    std::function<void()> step = [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            QTimer::singleShot(10, step);
            return;
        }
        // The dialog's own question whether to replace the file would come as a real box.
        QTimer::singleShot(300, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                askedToReplace = true;
                box->reject();
            }
        });
        dialog->selectFile(QString::fromStdString(dir + "/Site.qvx"));
        // Accepting through the QDialog base runs the refusal check, which must keep the dialog
        // open.
        static_cast<QDialog*>(dialog)->accept();
        // Checked right after the accept: still shown and still the active modal widget.
        stayedOpen = dialog->isVisible() && QApplication::activeModalWidget() == dialog;
        // A name without an extension, saved with the default one as "markers.txt".
        dialog->selectFile(QString::fromStdString(dir + "/markers"));
        static_cast<QDialog*>(dialog)->accept();
    };
    QTimer::singleShot(0, step);
    std::string path;
    ASSERT_TRUE(platform::SaveFileDialog("txt", dir + "/Site.txt", "Text (*.txt)|*.txt",
                                         platform::OFN_HIDEREADONLY | platform::OFN_OVERWRITEPROMPT, nullptr, path,
                                         refuse));
    EXPECT_TRUE(stayedOpen);
    EXPECT_FALSE(askedToReplace);
    EXPECT_EQ(dir + "/markers.txt", path);
    // Only the refusal was shown, as a single warning.
    ASSERT_EQ(1u, testsupport::Boxes().size());
    EXPECT_EQ(dir + "/Site.qvx is refused.", testsupport::Boxes()[0].text);
    EXPECT_EQ("Warning", testsupport::Boxes()[0].caption);

    // Through a responder: first the refused name, then Cancel.
    std::deque<std::optional<std::string>> answers = {dir + "/site.qvx", std::nullopt};
    std::vector<platform::FileDialogRequest> requests;
    platform::SetFileDialogResponder([&](const platform::FileDialogRequest& request) {
        requests.push_back(request);
        const std::optional<std::string> answer = answers.front();
        answers.pop_front();
        return answer;
    });
    testsupport::ResetBoxes();
    path = "unchanged";
    // The second answer cancels, so the dialog answers false and the path is left alone.
    EXPECT_FALSE(platform::SaveFileDialog("txt", dir + "/Site.txt", "", platform::OFN_OVERWRITEPROMPT, nullptr, path,
                                          refuse));
    platform::SetFileDialogResponder({});
    EXPECT_EQ("unchanged", path);
    ASSERT_EQ(2u, requests.size());
    // The second request offers the refused name again.
    EXPECT_EQ(dir + "/site.qvx", requests[1].fileName);
    ASSERT_EQ(1u, testsupport::Boxes().size());
}

// A dialog with an integer in [0, 4094], a float in [0, 100] and a check box.
class ExchangeDialog : public platform::DataDialog {
public:
    // The message caption set here is the caption of the warning boxes a refused value brings up.
    ExchangeDialog()
    {
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(m_start = new QLineEdit(this));
        layout->addWidget(m_gain = new QLineEdit(this));
        layout->addWidget(m_flag = new QCheckBox(QStringLiteral("Flag"), this));
        SetMessageCaption("tracefx.dll");
    }
    // Each Int, Float and Check call links one widget to one member with its bounds. The calls run
    // in this order both when InitDialog shows the members and when UpdateData(true) takes them
    // back.
    void DoDataExchange(platform::DataExchange& dx) override
    {
        dx.Int(m_start, m_nStart, 0, 4094);
        dx.Float(m_gain, m_fGain, 0.0f, 100.0f);
        dx.Check(m_flag, m_bFlag);
    }
    QLineEdit* m_start;
    QLineEdit* m_gain;
    QCheckBox* m_flag;
    // Starting values, which the refusal test expects to survive a failed exchange.
    int m_nStart = 20;
    float m_fGain = 1.5f;
    int m_bFlag = 1;
};

TEST(DataDialog, LoadShowsTheMembersAndSaveTakesThemBack)
{
    ExchangeDialog dialog;
    // Loading shows 20 as "20", 1.5 as "1.5" and the value 1 as a checked box.
    dialog.InitDialog();
    EXPECT_EQ("20", dialog.m_start->text().toStdString());
    EXPECT_EQ("1.5", dialog.m_gain->text().toStdString());
    EXPECT_TRUE(dialog.m_flag->isChecked());
    // Spaces around the number are accepted, and the upper bound 4094 is included.
    dialog.m_start->setText(QStringLiteral(" 4094 "));
    dialog.m_gain->setText(QStringLiteral("0"));
    dialog.m_flag->setChecked(false);
    EXPECT_TRUE(dialog.UpdateData(true));
    EXPECT_EQ(4094, dialog.m_nStart);
    EXPECT_EQ(0.0f, dialog.m_fGain);
    EXPECT_EQ(0, dialog.m_bFlag);
    // Valid values bring up no message box.
    EXPECT_TRUE(testsupport::Boxes().empty());
}

TEST(DataDialog, ARefusedValueKeepsEveryMemberAndNamesTheBounds)
{
    struct Case {
        const char* start;
        const char* gain;
        const char* message;
    };
    // Out-of-range numbers name their bounds. Text that is no number, an empty field, or a value
    // too large for the type ("99999999999" for the integer, "1e999" for the float) asks only for
    // the kind of value.
    const Case cases[] = {
        {"4095", "50", "Enter an integer between 0 and 4094."},
        {"-1", "50", "Enter an integer between 0 and 4094."},
        {"12x", "50", "Enter an integer."},
        {"", "50", "Enter an integer."},
        {"99999999999", "50", "Enter an integer."},
        {"7", "100.5", "Enter a number between 0 and 100."},
        {"7", "abc", "Enter a number."},
        {"7", "1e999", "Enter a number."},
    };
    for (const Case& c : cases) {
        testsupport::ResetBoxes();
        ExchangeDialog dialog;
        dialog.InitDialog();
        dialog.m_start->setText(QString::fromUtf8(c.start));
        dialog.m_gain->setText(QString::fromUtf8(c.gain));
        // The box is unchecked, yet the flag stays 1 below: a refused value stops the exchange
        // before any member is written. The case with start 7 shows this too, since the start
        // stays 20.
        dialog.m_flag->setChecked(false);
        EXPECT_FALSE(dialog.UpdateData(true)) << c.start << " " << c.gain;
        EXPECT_EQ(20, dialog.m_nStart);
        EXPECT_EQ(1.5f, dialog.m_fGain);
        EXPECT_EQ(1, dialog.m_bFlag);
        // One box only, for the first value refused.
        ASSERT_EQ(1u, testsupport::Boxes().size()) << c.start << " " << c.gain;
        EXPECT_EQ(c.message, testsupport::Boxes()[0].text);
        EXPECT_EQ("tracefx.dll", testsupport::Boxes()[0].caption);
        // The warning comes with the dialog's caption, an OK button and a warning icon.
        EXPECT_EQ(platform::MB_OK | platform::MB_ICONWARNING, testsupport::Boxes()[0].flags);
    }
}

TEST(DataDialog, OkEndsTheDialogOnlyWithValidValues)
{
    ExchangeDialog dialog;
    // Queued with the dialog as context, so it runs inside DoModal's event loop.
    QTimer::singleShot(0, &dialog, [&dialog] {
        dialog.m_start->setText(QStringLiteral("5000"));
        // Accept runs the exchange: 5000 is above 4094, so a warning is shown and the dialog stays
        // open.
        dialog.accept();  // refused: stays open
        EXPECT_TRUE(dialog.isVisible());
        dialog.m_start->setText(QStringLiteral("300"));
        dialog.accept();
    });
    // The second accept takes 300 and ends the dialog with IDOK.
    EXPECT_EQ(platform::IDOK, dialog.DoModal());
    EXPECT_EQ(300, dialog.m_nStart);
    EXPECT_EQ(1u, testsupport::Boxes().size());

    ExchangeDialog cancelled;
    QTimer::singleShot(0, &cancelled, [&cancelled] {
        cancelled.m_start->setText(QStringLiteral("301"));
        // Reject skips the exchange, so 301 never reaches the member, which keeps 20.
        cancelled.reject();
    });
    EXPECT_EQ(platform::IDCANCEL, cancelled.DoModal());
    EXPECT_EQ(20, cancelled.m_nStart);
}

// Enter on a shown box presses its default button: the first, or the second where the
// question would otherwise replace what the user keeps.
TEST(ShownMessageBox, EnterPressesTheDefaultButton)
{
    // Enter picks the first button unless MB_DEFBUTTON2 is set. It then picks No for both yes/no
    // sets and Cancel for OK/Cancel.
    const struct {
        unsigned flags;
        int answer;
    } cases[] = {
        {platform::MB_YESNO | platform::MB_ICONWARNING, platform::IDYES},
        {platform::MB_YESNO | platform::MB_ICONWARNING | platform::MB_DEFBUTTON2, platform::IDNO},
        {platform::MB_YESNOCANCEL | platform::MB_DEFBUTTON2, platform::IDNO},
        {platform::MB_OKCANCEL | platform::MB_DEFBUTTON2, platform::IDCANCEL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        // Queued before ShowQtMessageBox blocks; it finds the modal box and presses Return.
        QTimer::singleShot(0, [] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(nullptr, box);
            QTest::keyClick(box, Qt::Key_Return);
        });
        // The box is given as text, caption, flags and a null parent.
        EXPECT_EQ(c.answer, platform::ShowQtMessageBox({"Replace it?", "Warning", c.flags, nullptr}));
    }
}

TEST(WaitCursor, ShowsTheWaitCursorWhileAliveAndNests)
{
    ASSERT_EQ(nullptr, QGuiApplication::overrideCursor());
    {
        // The outer cursor sets the wait cursor as an application override.
        platform::WaitCursor outer;
        ASSERT_NE(nullptr, QGuiApplication::overrideCursor());
        EXPECT_EQ(Qt::WaitCursor, QGuiApplication::overrideCursor()->shape());
        {
            platform::WaitCursor inner;
            // Something else changes the cursor to an arrow, and Restore on the inner cursor sets
            // the wait cursor again.
            QGuiApplication::changeOverrideCursor(QCursor(Qt::ArrowCursor));
            inner.Restore();
            EXPECT_EQ(Qt::WaitCursor, QGuiApplication::overrideCursor()->shape());
        }
        // The inner cursor's end leaves the outer's wait cursor in place.
        ASSERT_NE(nullptr, QGuiApplication::overrideCursor());
        EXPECT_EQ(Qt::WaitCursor, QGuiApplication::overrideCursor()->shape());
    }
    // Once both are gone, no override remains.
    EXPECT_EQ(nullptr, QGuiApplication::overrideCursor());
}

// A copy that takes a while shows the progress dialog, modal, naming the file; its
// Cancel button stops the copy, and the unfinished file is not left behind.
TEST(CopyProgressDialog, ALongCopyShowsItAndItsCancelStopsTheCopy)
{
    const std::string dir = testsupport::ScratchDir();
    // Four copy pieces, so the copy is still running when the dialog is due.
    const std::string source =
        testsupport::WriteFile(dir + "/LINE01.RD3", std::string(4 * platform::kCopyPieceBytes, 's'));
    // A separate scratch folder, so the check below sees only what the copy left there.
    const std::string target = testsupport::ScratchDir() + "/LINE01.RD3";
    // The second piece is slow to write: the dialog is due when it is done.
    platform::SetWriteFaultHook([](const std::string&, std::uint64_t written) {
        if (written == platform::kCopyPieceBytes)
            QThread::msleep(platform::CopyProgressDlg::kShowAfterMs + 50);
        return 0;
    });
    QString caption, label;
    bool modal = false;
    bool stayedUp = false;
    // With an interval of 0 the timer fires on every round of events, which come only while the
    // copy lets the dialog handle them.
    QTimer presser;
    QObject::connect(&presser, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QDialog*>(w);
            // The progress dialog is the visible top-level dialog that holds a progress bar.
            if (!dialog || !dialog->isVisible() || !dialog->findChild<QProgressBar*>())
                continue;
            caption = dialog->windowTitle();
            label = dialog->findChild<QLabel*>()->text();
            modal = dialog->isModal();
            QPushButton* cancel = dialog->findChild<QPushButton*>();
            // A disabled Cancel means it was already pressed.
            if (!cancel->isEnabled())
                continue;
            cancel->click();
            // Up and blocking the other windows until the copy has stopped.
            stayedUp = dialog->isVisible() && !cancel->isEnabled();
        }
    });
    presser.start(0);
    std::string error;
    {
        // The dialog lives for the copy within this scope and goes when the scope ends, which the
        // loop at the end checks.
        platform::CopyProgressDlg progress("Copying profiles");
        // A cancelled copy fails and sets the error to kCopyCancelled.
        EXPECT_FALSE(platform::CopyFile(source, target, false, &error));
        EXPECT_TRUE(progress.IsCancelled());
    }
    presser.stop();
    platform::SetWriteFaultHook({});
    EXPECT_EQ(platform::kCopyCancelled, error);
    EXPECT_EQ("Copying profiles", caption);
    EXPECT_EQ("Copying LINE01.RD3", label);
    EXPECT_TRUE(modal);
    EXPECT_TRUE(stayedUp);
    // The target folder is empty: the unfinished file was removed.
    EXPECT_TRUE(testsupport::ReadFolder(target.substr(0, target.rfind('/'))).empty());
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w->isVisible() && w->findChild<QProgressBar*>()) << "the dialog goes with the job";
}

// Cancel near the end of a large copy: the unfinished file goes piece by piece, and the
// dialog, still up, handles its events between the pieces (once it stood unpainted for
// as long as the system took to free the whole file).
TEST(CopyProgressDialog, ACancelledLargeCopyKeepsTheDialogAliveWhileItsFileGoes)
{
    const std::string dir = testsupport::ScratchDir();
    const std::string source = dir + "/LINE01.RD3";
    {
        // Mostly a hole: quick to write, a large file all the same.
        const int fd = ::open(source.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        // Three removal pieces plus 4 MiB (4u << 20).
        ASSERT_EQ(0, ::ftruncate(fd, static_cast<off_t>(3 * platform::kRemovePieceBytes + (4u << 20))));
        ::close(fd);
    }
    const std::string targetDir = testsupport::ScratchDir();
    platform::SetWriteFaultHook([](const std::string&, std::uint64_t written) {
        if (written == platform::kCopyPieceBytes)
            QThread::msleep(platform::CopyProgressDlg::kShowAfterMs + 50);
        return 0;
    });
    bool cancelled = false;
    int roundsAfterCancel = 0;  // event rounds with the dialog up, after Cancel
    QTimer rounds;
    QObject::connect(&rounds, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QDialog*>(w);
            if (!dialog || !dialog->isVisible() || !dialog->findChild<QProgressBar*>())
                continue;
            if (cancelled) {
                ++roundsAfterCancel;
            } else if (dialog->findChild<QProgressBar*>()->value() >= 90) {
                dialog->findChild<QPushButton*>()->click();
                cancelled = true;
            }
        }
    });
    rounds.start(0);
    std::string error;
    {
        platform::CopyProgressDlg progress("Copying profiles");
        EXPECT_FALSE(platform::CopyFile(source, targetDir + "/LINE01.RD3", false, &error));
    }
    rounds.stop();
    platform::SetWriteFaultHook({});
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(platform::kCopyCancelled, error);
    // At least 90 % of three pieces and more were written: two or more pieces were freed
    // before the last went with the close, each followed by a round of events.
    EXPECT_GE(roundsAfterCancel, 2);
    // The unfinished target is gone, and nothing else is left in its folder.
    EXPECT_TRUE(testsupport::ReadFolder(targetDir).empty());
}

}  // namespace
