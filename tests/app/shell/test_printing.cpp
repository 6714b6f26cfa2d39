// Printing in the running program: File > Print through the print dialog, Print Direct
// on the printer of Print Setup, the preview, and the site map; PDF files read back.

#include "app/dataview/childframe.h"
#include "app/shell/commandids.h"
#include "app/sitemap/mapframe.h"
#include "app/sitemap/mapview.h"
#include "app/document/quarvisdoc.h"
#include "app/dataview/quarvisview.h"
#include "platform/gui/printableview.h"
#include "platform/gui/printpreviewdlg.h"
#include "platform/gui/printprogressdlg.h"
#include "platform/gui/printsetupdlg.h"
#include "views/radargrampage.h"

#include "../appfixtures.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPrinter>
#include <QPushButton>
#include <QSpinBox>
#include <QProcess>
#include <QRadioButton>
#include <QScrollBar>
#include <QWheelEvent>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

namespace {

// Pages and page size of a PDF file as a PDF reader sees them (poppler's pdfinfo,
// installed by the setup script); without it the page objects are counted.
struct PdfFacts {
    int pages = -1;
    std::string pageSize;  // "595 x 842 pts (A4)"
};

PdfFacts ReadPdf(const std::string& path)
{
    PdfFacts facts;
    QProcess pdfinfo;
    pdfinfo.start(QStringLiteral("pdfinfo"), {QString::fromStdString(path)});
    if (pdfinfo.waitForFinished(60000) && pdfinfo.exitStatus() == QProcess::NormalExit) {
        for (const QString& line : QString::fromUtf8(pdfinfo.readAllStandardOutput()).split(QLatin1Char('\n'))) {
            if (line.startsWith(QLatin1String("Pages:")))
                facts.pages = line.mid(6).trimmed().toInt();
            else if (line.startsWith(QLatin1String("Page size:")))
                facts.pageSize = line.mid(10).trimmed().toStdString();
        }
        return facts;
    }
    const QString bytes = QString::fromLatin1(QByteArray::fromStdString(testsupport::ReadFile(path)));
    facts.pages = static_cast<int>(bytes.count(QRegularExpression(QStringLiteral("/Type\\s*/Page(?![s\\w])"))));
    return facts;
}

// Three profiles of 64 samples; the second, 3000 traces, is the longest by far.
std::string WriteSurvey(const std::string& dir)
{
    projectfixtures::WriteLine(dir, "LINE01", 1000, 64, 1, "100\t20\t1\tPipe\r\n");
    projectfixtures::WriteLine(dir, "LINE02", 3000, 64, 5000, "2500\t30\t3\tCable\r\n");
    projectfixtures::WriteLine(dir, "LINE03", 500, 64, 9000);
    std::string text = "VERSION:1\r\nNUMBER_OF_BASELINES:1\r\nBASELINE:1\r\nSTART_X:0.000\r\nSTART_Y: 0.000\r\n"
                       "STOP_X:10.000\r\nSTOP_Y:0.000\r\nNUMBER_OF_PROFILES:3\r\n";
    for (const char* name : {"LINE01", "LINE02", "LINE03"})
        text += std::string(name) + "\r\nX_LENGTH:0.000\r\nX_ANGLE:270.000\r\nX_DIST2BASE:1.000\r\n";
    return testsupport::WriteFile(dir + "/Survey.qvx", text);
}

class PrintingTest : public appfixtures::ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        testsupport::ResetBoxes();
        dir = testsupport::ScratchDir();
        doc = app->OpenDocumentFile(WriteSurvey(dir));
        ASSERT_NE(doc, nullptr);
        view = frame->GetDataView();
        ASSERT_NE(view, nullptr);
        ASSERT_EQ(doc->GetVisibleProfileCount(), 3);
        // A coarser printer than the usual 1200 dpi keeps the pages small.
        app->GetPrinter().setResolution(300);
    }
    void TearDown() override
    {
        platform::SetPrintDialogResponder({});
        platform::SetPrintSetupResponder({});
        platform::SetPrintProgressResponder({});
    }

    // Pages of the survey on the printer as it is set up now.
    int ExpectedPages(int* tracesPerPage = nullptr)
    {
        const platform::PrintInfo info = platform::PrintInfoFor(app->GetPrinter(), view->logicalDpiX());
        const RadargramPageState state = view->BuildPageState();
        const RadargramPage::Layout layout = RadargramPage::ComputeLayout(info, state.dataHeight, 3);
        EXPECT_GT(layout.tracesPerPage, 0);
        if (tracesPerPage)
            *tracesPerPage = layout.tracesPerPage;
        return RadargramPage::PageCount(layout, state.rows);
    }

    // Answers the print dialog with OK after `choose` has had the printer.
    void AnswerPrintDialog(std::function<void(QPrinter&)> choose = {})
    {
        platform::SetPrintDialogResponder([this, choose](QPrinter& printer, int maxPage) {
            ++dialogs;
            estimated = maxPage;
            if (choose)
                choose(printer);
            return true;
        });
    }

    std::string dir;
    CQuarvisDoc* doc = nullptr;
    CQuarvisView* view = nullptr;
    int dialogs = 0;
    int estimated = 0;
};

TEST_F(PrintingTest, PrintWritesEveryRowToItsEndIntoAPdf)
{
    int c = 0;
    const int pages = ExpectedPages(&c);
    // Every row to its end: the 3000 traces of the second, not the first row's 1000.
    EXPECT_EQ(pages, (3000 + c - 1) / c);
    EXPECT_GT(pages, (1000 + c - 1) / c);
    AnswerPrintDialog();
    ASSERT_TRUE(frame->ExecuteCommand(ID_FILE_PRINT));
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(estimated, pages);
    // No printer on this system: the output is the project's own PDF file.
    const std::string pdf = dir + "/Survey.pdf";
    EXPECT_EQ(app->GetPrinter().outputFormat(), QPrinter::PdfFormat);
    const PdfFacts facts = ReadPdf(pdf);
    EXPECT_EQ(facts.pages, pages);
    EXPECT_NE(facts.pageSize.find("A4"), std::string::npos) << facts.pageSize;
    EXPECT_TRUE(testsupport::Boxes().empty());
}

TEST_F(PrintingTest, PageCountFollowsThePaperChosenInTheDialog)
{
    const int portrait = ExpectedPages();
    app->GetPrinter().setPageOrientation(QPageLayout::Landscape);
    const int landscape = ExpectedPages();
    app->GetPrinter().setPageOrientation(QPageLayout::Portrait);
    ASSERT_NE(portrait, landscape);

    AnswerPrintDialog([](QPrinter& printer) { printer.setPageOrientation(QPageLayout::Landscape); });
    ASSERT_TRUE(frame->ExecuteCommand(ID_FILE_PRINT));
    EXPECT_EQ(estimated, portrait);  // the dialog's range was only an estimate
    const PdfFacts facts = ReadPdf(dir + "/Survey.pdf");
    EXPECT_EQ(facts.pages, landscape);
    EXPECT_NE(facts.pageSize.find("842 x 595"), std::string::npos) << facts.pageSize;
}

TEST_F(PrintingTest, TheDialogsPageRangeAndCancel)
{
    ASSERT_GE(ExpectedPages(), 3);
    AnswerPrintDialog([](QPrinter& printer) {
        printer.setPrintRange(QPrinter::PageRange);
        printer.setFromTo(2, 3);
    });
    ASSERT_TRUE(frame->ExecuteCommand(ID_FILE_PRINT));
    const std::string pdf = dir + "/Survey.pdf";
    EXPECT_EQ(ReadPdf(pdf).pages, 2);

    ASSERT_TRUE(QFile::remove(QString::fromStdString(pdf)));
    platform::SetPrintDialogResponder([](QPrinter&, int) { return false; });
    ASSERT_TRUE(frame->ExecuteCommand(ID_FILE_PRINT));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(pdf)));
    EXPECT_TRUE(testsupport::Boxes().empty());
}

TEST_F(PrintingTest, PrintSetupChoosesThePrinterThatPrintDirectUses)
{
    const std::string pdf = dir + "/setup.pdf";
    platform::SetPrintSetupResponder([&](platform::PrintSetupDlg& dialog) {
        QComboBox* printers = dialog.PrinterList();
        EXPECT_EQ(printers->itemText(printers->count() - 1).toStdString(), platform::PrintSetupDlg::kPdfPrinterName);
        printers->setCurrentIndex(printers->count() - 1);
        dialog.FileEdit()->setText(QString::fromStdString(pdf));
        dialog.PaperList()->setCurrentIndex(dialog.PaperList()->findText(QStringLiteral("A3")));
        dialog.LandscapeButton()->setChecked(true);
        dialog.accept();
    });
    ASSERT_TRUE(frame->ExecuteCommand(ID_FILE_PAGE_SETUP));
    EXPECT_EQ(app->GetPrinter().outputFileName().toStdString(), pdf);
    EXPECT_EQ(app->GetPrinter().pageLayout().orientation(), QPageLayout::Landscape);
    const int pages = ExpectedPages();

    // Print Direct: no print dialog, every page on that printer; the file is confirmed.
    AnswerPrintDialog();
    files.otherwise = pdf;
    ASSERT_TRUE(frame->ExecuteCommand(ID_FILE_PRINT_DIRECT));
    EXPECT_EQ(dialogs, 0);
    ASSERT_EQ(files.requests.size(), 1u);
    EXPECT_EQ(files.requests[0].fileName, pdf);
    const PdfFacts facts = ReadPdf(pdf);
    EXPECT_EQ(facts.pages, pages);
    EXPECT_NE(facts.pageSize.find("(A3)"), std::string::npos) << facts.pageSize;
    EXPECT_NE(facts.pageSize.find("1191 x 842"), std::string::npos) << facts.pageSize;

    // Cancel leaves the printer as it was.
    platform::SetPrintSetupResponder([](platform::PrintSetupDlg& dialog) {
        dialog.PaperList()->setCurrentIndex(0);
        dialog.reject();
    });
    ASSERT_TRUE(frame->ExecuteCommand(ID_FILE_PAGE_SETUP));
    EXPECT_EQ(app->GetPrinter().pageLayout().pageSize().id(), QPageSize::A3);
}

TEST_F(PrintingTest, PrintDirectIntoAPdfConfirmsTheFileEachTime)
{
    app->GetPrinter().setOutputFileName(QString());
    app->GetPrinter().setOutputFormat(QPrinter::PdfFormat);
    const std::string pdf = dir + "/direct.pdf";
    files.answers.push_back(pdf);
    ASSERT_TRUE(frame->ExecuteCommand(ID_FILE_PRINT_DIRECT));
    ASSERT_EQ(files.requests.size(), 1u);
    EXPECT_EQ(files.requests[0].fileName, dir + "/Survey.pdf");  // the project's own
    EXPECT_TRUE(files.requests[0].save);
    EXPECT_NE(files.requests[0].flags & platform::OFN_OVERWRITEPROMPT, 0u);
    EXPECT_EQ(ReadPdf(pdf).pages, ExpectedPages());

    // The next one offers that file again; Cancel prints nothing.
    ASSERT_TRUE(QFile::remove(QString::fromStdString(pdf)));
    ASSERT_TRUE(frame->ExecuteCommand(ID_FILE_PRINT_DIRECT));
    ASSERT_EQ(files.requests.size(), 2u);
    EXPECT_EQ(files.requests[1].fileName, pdf);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(pdf)));
}

TEST_F(PrintingTest, AReadOnlyPdfStaysAsItWas)
{
    const std::string pdf = testsupport::WriteFile(dir + "/Survey.pdf", "the old printout");
    ASSERT_EQ(::chmod(pdf.c_str(), 0444), 0);
    AnswerPrintDialog();
    ASSERT_TRUE(frame->ExecuteCommand(ID_FILE_PRINT));
    EXPECT_EQ(testsupport::ReadFile(pdf), "the old printout");
    ASSERT_EQ(testsupport::Boxes().size(), 1u);
    EXPECT_EQ(testsupport::Boxes()[0].text, "Cannot write the file " + pdf + "\nThe file is read-only.");
    EXPECT_EQ(testsupport::Boxes()[0].caption, "Error");
}

TEST_F(PrintingTest, PrintingLeavesTheScreenAsItWas)
{
    doc->m_nFirstVisibleTrace = 120;
    doc->m_nFirstVisibleSample = 10;
    view->OnUpdate();
    const QImage before = view->RenderPicture();
    const int windowStart = view->Windows().m_nWindowStart;
    AnswerPrintDialog();
    ASSERT_TRUE(frame->ExecuteCommand(ID_FILE_PRINT));
    ASSERT_GT(ReadPdf(dir + "/Survey.pdf").pages, 1);
    EXPECT_EQ(doc->m_nFirstVisibleTrace, 120);
    EXPECT_EQ(view->Windows().m_nWindowStart, windowStart);
    EXPECT_EQ(view->RenderPicture(), before);
}

// The preview counts the pages of the paper the printer has and draws a page only when
// it comes into sight, holding no more than the pages in sight; Print... closes it and
// prints every page through the print dialog.
TEST_F(PrintingTest, PreviewDrawsThePagesInSightOnlyAndPrintsFromItsButton)
{
    app->GetPrinter().setPageOrientation(QPageLayout::Landscape);
    const int pages = ExpectedPages();
    ASSERT_GE(pages, 4);
    // A range chosen for an earlier print does not narrow the preview.
    app->GetPrinter().setPrintRange(QPrinter::PageRange);
    app->GetPrinter().setFromTo(2, 2);
    AnswerPrintDialog();

    bool seen = false;
    testsupport::WithModalDialog<platform::PrintPreviewDlg, bool>(
        [&] { return frame->ExecuteCommand(ID_FILE_PRINT_PREVIEW); },
        [&](platform::PrintPreviewDlg& dialog) {
            seen = true;
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
            QApplication::processEvents();
            EXPECT_EQ(dialog.PageCount(), pages);
            EXPECT_EQ(dialog.CurrentPage(), 1);
            EXPECT_EQ(dialog.PagesDrawn(), 1);
            EXPECT_EQ(dialog.PagesHeld(), 1);
            EXPECT_FALSE(dialog.PrevButton()->isEnabled());
            const QSize whole = dialog.PageSize();
            EXPECT_GT(whole.width(), whole.height());  // landscape paper

            QTest::mouseClick(dialog.NextButton(), Qt::LeftButton);
            QApplication::processEvents();
            EXPECT_EQ(dialog.CurrentPage(), 2);
            EXPECT_EQ(dialog.PagesDrawn(), 2);
            EXPECT_EQ(dialog.PagesHeld(), 1);
            EXPECT_TRUE(dialog.PrevButton()->isEnabled());

            QTest::mouseClick(dialog.TwoPageButton(), Qt::LeftButton);
            QApplication::processEvents();
            EXPECT_EQ(dialog.TwoPageButton()->text(), "&One Page");
            EXPECT_EQ(dialog.PagesHeld(), 2);  // pages 2 and 3, smaller side by side
            EXPECT_LT(dialog.PageSize().width(), whole.width());

            QTest::mouseClick(dialog.ZoomInButton(), Qt::LeftButton);
            QApplication::processEvents();
            EXPECT_EQ(dialog.ZoomLevel(), 1);
            EXPECT_TRUE(dialog.ZoomOutButton()->isEnabled());
            EXPECT_EQ(dialog.PagesHeld(), 2);

            // The last page by its number: the next button has nowhere to go.
            dialog.PageBox()->setValue(pages);
            QApplication::processEvents();
            EXPECT_EQ(dialog.CurrentPage(), pages);
            EXPECT_FALSE(dialog.NextButton()->isEnabled());
            EXPECT_EQ(dialog.PagesHeld(), 1);
            // 1, 2, then 2 and 3 twice (side by side, zoomed in), then the last.
            EXPECT_EQ(dialog.PagesDrawn(), 7);
            EXPECT_EQ(dialogs, 0);
            QTest::mouseClick(dialog.PrintButton(), Qt::LeftButton);
        });
    EXPECT_TRUE(seen);
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(estimated, pages);
    EXPECT_EQ(ReadPdf(dir + "/Survey.pdf").pages, pages);

    // Close prints nothing.
    ASSERT_TRUE(QFile::remove(QString::fromStdString(dir + "/Survey.pdf")));
    testsupport::WithModalDialog<platform::PrintPreviewDlg, bool>(
        [&] { return frame->ExecuteCommand(ID_FILE_PRINT_PREVIEW); },
        [&](platform::PrintPreviewDlg& dialog) { QTest::mouseClick(dialog.CloseButton(), Qt::LeftButton); });
    EXPECT_EQ(dialogs, 1);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(dir + "/Survey.pdf")));
    EXPECT_TRUE(testsupport::Boxes().empty());
}

// A turn of the mouse wheel over the pages, in notches (positive: toward the user, down).
void TurnWheel(QWidget* window, int notches)
{
    const QPointF at(window->width() / 2.0, window->height() / 2.0);
    QWheelEvent wheel(at, window->mapToGlobal(at), QPoint(), QPoint(0, -120 * notches), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(window, &wheel);
    QApplication::processEvents();
}

// A key where a person's goes: to the control with the focus.
void PressKey(QWidget& dialog, Qt::Key key)
{
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus && dialog.isAncestorOf(focus) ? focus : &dialog, key);
    QApplication::processEvents();
}

// The preview moves through its pages as print previews do: the vertical scroll bar spans
// every page it counts, the wheel and Page Up/Down turn a page, Home and End go to the
// first and the last; a click on a page zooms in there. Through all of it only the page
// in sight is held, each drawn as it comes into sight.
TEST_F(PrintingTest, PreviewMovesThroughItsPagesWithTheWheelKeysScrollBarAndAClick)
{
    app->GetPrinter().setPageOrientation(QPageLayout::Landscape);
    bool seen = false;
    testsupport::WithModalDialog<platform::PrintPreviewDlg, bool>(
        [&] { return frame->ExecuteCommand(ID_FILE_PRINT_PREVIEW); },
        [&](platform::PrintPreviewDlg& dialog) {
            seen = true;
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
            QApplication::processEvents();
            const int pages = dialog.PageCount();
            ASSERT_GE(pages, 4);
            QWidget* window = dialog.PageWindow();
            QScrollBar* bar = dialog.PageScrollBar();
            // A page whole in sight: a step of the bar per page, the bar over all of them.
            ASSERT_TRUE(bar->isVisible());
            EXPECT_EQ(bar->minimum(), 0);
            EXPECT_EQ(bar->pageStep(), 1);
            EXPECT_EQ(bar->maximum(), pages - 1);
            EXPECT_FALSE(dialog.SideScrollBar()->isVisible());
            EXPECT_EQ(dialog.PagesDrawn(), 1);

            TurnWheel(window, 1);
            EXPECT_EQ(dialog.CurrentPage(), 2);
            EXPECT_EQ(dialog.PageBox()->value(), 2);
            TurnWheel(window, 2);
            EXPECT_EQ(dialog.CurrentPage(), 4);
            TurnWheel(window, -1);
            EXPECT_EQ(dialog.CurrentPage(), 3);
            EXPECT_EQ(bar->value(), 2);
            PressKey(dialog, Qt::Key_PageDown);
            EXPECT_EQ(dialog.CurrentPage(), 4);
            PressKey(dialog, Qt::Key_PageUp);
            EXPECT_EQ(dialog.CurrentPage(), 3);
            PressKey(dialog, Qt::Key_End);
            EXPECT_EQ(dialog.CurrentPage(), pages);
            EXPECT_FALSE(dialog.NextButton()->isEnabled());
            EXPECT_EQ(bar->value(), bar->maximum());
            TurnWheel(window, 1);  // nowhere further
            EXPECT_EQ(dialog.CurrentPage(), pages);
            PressKey(dialog, Qt::Key_Home);
            EXPECT_EQ(dialog.CurrentPage(), 1);
            EXPECT_FALSE(dialog.PrevButton()->isEnabled());
            // The page window itself takes the keys too.
            window->setFocus();
            PressKey(dialog, Qt::Key_PageDown);
            EXPECT_EQ(dialog.CurrentPage(), 2);
            dialog.PrintButton()->setFocus();

            // The bar's thumb through every page: one held at a time, each drawn once more.
            int drawn = dialog.PagesDrawn();
            for (int page = 1; page <= pages; ++page) {
                bar->setValue(page - 1);
                window->repaint();
                EXPECT_EQ(dialog.CurrentPage(), page);
                EXPECT_EQ(dialog.PagesHeld(), 1) << "page " << page;
            }
            EXPECT_EQ(dialog.PagesDrawn(), drawn + pages);
            bar->setValue(0);
            QApplication::processEvents();

            // A click beside the page does nothing; on the page's lower right part it zooms
            // in there: that part stays in sight, scrolled to.
            const QSize whole = dialog.PageSize();
            QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(2, 2));
            EXPECT_EQ(dialog.ZoomLevel(), 0);
            const QPoint lowerRight = window->rect().center() + QPoint(whole.width() / 4, whole.height() / 4);
            QTest::mouseClick(window, Qt::LeftButton, {}, lowerRight);
            QApplication::processEvents();
            EXPECT_EQ(dialog.ZoomLevel(), 1);
            EXPECT_TRUE(dialog.ZoomOutButton()->isEnabled());
            EXPECT_NEAR(dialog.PageSize().width(), 2 * whole.width(), 1);
            EXPECT_NEAR(dialog.PageSize().height(), 2 * whole.height(), 1);
            EXPECT_GT(dialog.PageOffset(), 0);
            EXPECT_GT(dialog.SideScrollBar()->value(), 0);
            EXPECT_EQ(dialog.CurrentPage(), 1);
            // Zoomed in, the bar still spans every page, a page being many steps; the wheel
            // scrolls down the page and on to the next, Page Down turns a page.
            const int steps = bar->pageStep();
            ASSERT_GT(steps, 1);
            EXPECT_EQ(bar->maximum(), pages * steps - 1);
            const int offset = dialog.PageOffset();
            TurnWheel(window, 1);
            EXPECT_GT(dialog.PageOffset(), offset);
            EXPECT_EQ(dialog.CurrentPage(), 1);
            for (int turns = 0; turns < 200 && dialog.CurrentPage() == 1; ++turns)
                TurnWheel(window, 1);
            EXPECT_EQ(dialog.CurrentPage(), 2);
            PressKey(dialog, Qt::Key_PageDown);
            EXPECT_EQ(dialog.CurrentPage(), 3);
            EXPECT_EQ(dialog.PagesHeld(), 1);
            PressKey(dialog, Qt::Key_End);
            EXPECT_EQ(dialog.CurrentPage(), pages);
            QTest::mouseClick(window, Qt::LeftButton, {}, window->rect().center());
            EXPECT_EQ(dialog.ZoomLevel(), 2);
            QTest::mouseClick(window, Qt::LeftButton, {}, window->rect().center());
            EXPECT_EQ(dialog.ZoomLevel(), platform::PrintPreviewDlg::kMaxZoom);  // as far as Zoom In goes
            EXPECT_FALSE(dialog.ZoomInButton()->isEnabled());
            EXPECT_LE(dialog.PagesHeld(), 1);
        });
    EXPECT_TRUE(seen);
    EXPECT_EQ(dialogs, 0);
}

// While the pages print, the progress dialog names each page and the number of pages,
// and the windows' events are handled between pages.
TEST_F(PrintingTest, PrintingShowsEachPageAndKeepsTheWindowsAlive)
{
    const int pages = ExpectedPages();
    ASSERT_GE(pages, 3);
    std::vector<std::string> shown;
    bool handled = false;  // an event posted before the print was handled during it
    bool handledByPage2 = false;
    platform::SetPrintProgressResponder([&](platform::PrintProgressDlg& progress) {
        EXPECT_TRUE(progress.isVisible());
        EXPECT_TRUE(progress.isModal());
        shown.push_back(progress.PageLabel()->text().toStdString());
        if (shown.size() == 2)
            handledByPage2 = handled;
    });
    QTimer::singleShot(0, [&] { handled = true; });
    AnswerPrintDialog();
    ASSERT_TRUE(frame->ExecuteCommand(ID_FILE_PRINT));
    std::vector<std::string> expected;
    for (int p = 1; p <= pages; ++p)
        expected.push_back("Page " + std::to_string(p) + " of " + std::to_string(pages));
    EXPECT_EQ(shown, expected);
    EXPECT_TRUE(handledByPage2);
    EXPECT_EQ(ReadPdf(dir + "/Survey.pdf").pages, pages);

    // A range: each page by its number and its place among those printed.
    shown.clear();
    AnswerPrintDialog([](QPrinter& printer) {
        printer.setPrintRange(QPrinter::PageRange);
        printer.setFromTo(2, 3);
    });
    ASSERT_TRUE(frame->ExecuteCommand(ID_FILE_PRINT));
    EXPECT_EQ(shown, (std::vector<std::string>{"Page 2 (1 of 2)", "Page 3 (2 of 2)"}));
}

// The windows paint between pages, but a view resized meanwhile changes no page: every
// page keeps the data area's height of the start (each page's strips are one image of
// that many rows).
TEST_F(PrintingTest, AViewResizedWhilePrintingChangesNoPage)
{
    const int pages = ExpectedPages();
    ASSERT_GE(pages, 3);
    const int height = view->BuildPageState().dataHeight;
    QWidget* child = frame->GetChildFrame();
    const QSize size = child->size();
    int printed = 0;
    platform::SetPrintProgressResponder([&](platform::PrintProgressDlg&) {
        if (++printed == 1)
            child->resize(size.width(), 160);
    });
    AnswerPrintDialog();
    ASSERT_TRUE(frame->ExecuteCommand(ID_FILE_PRINT));
    ASSERT_LT(view->BuildPageState().dataHeight, height);  // the view did shrink meanwhile
    const QString bytes =
        QString::fromLatin1(QByteArray::fromStdString(testsupport::ReadFile(dir + "/Survey.pdf")));
    QList<int> heights;
    const QRegularExpression image(QStringLiteral("/Subtype\\s*/Image[^>]*/Height\\s+(\\d+)"));
    for (auto it = image.globalMatch(bytes); it.hasNext();)
        heights.append(it.next().captured(1).toInt());
    EXPECT_EQ(heights, QList<int>(pages, height));
    child->resize(size);
}

// Cancel stops after the page being printed: the PDF file is not written (one that was
// there stays as it was), no temporary file is left and the project is unchanged.
TEST_F(PrintingTest, CancelStopsAfterThePageAndLeavesNoFile)
{
    const int pages = ExpectedPages();
    ASSERT_GE(pages, 3);
    const QStringList before = QDir(QString::fromStdString(dir)).entryList(QDir::Files);
    const std::string pdf = dir + "/Survey.pdf";
    int printed = 0;
    platform::SetPrintProgressResponder([&](platform::PrintProgressDlg& progress) {
        ++printed;
        if (printed == 2)
            QTest::mouseClick(progress.CancelButton(), Qt::LeftButton);
    });
    AnswerPrintDialog();
    ASSERT_TRUE(frame->ExecuteCommand(ID_FILE_PRINT));
    EXPECT_EQ(printed, 2);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(pdf)));
    EXPECT_EQ(QDir(QString::fromStdString(dir)).entryList(QDir::Files), before);
    EXPECT_FALSE(doc->IsModified());
    EXPECT_TRUE(testsupport::Boxes().empty());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    // Over an earlier printout, and from Print Direct, the same: the old file stays.
    testsupport::WriteFile(pdf, "the old printout");
    printed = 0;
    files.answers.push_back(pdf);
    ASSERT_TRUE(frame->ExecuteCommand(ID_FILE_PRINT_DIRECT));
    EXPECT_EQ(printed, 2);
    EXPECT_EQ(testsupport::ReadFile(pdf), "the old printout");
    EXPECT_FALSE(doc->IsModified());
    EXPECT_TRUE(testsupport::Boxes().empty());
}

TEST_F(PrintingTest, TheSiteMapPrintsWhileItsFrameIsTheCurrentWindow)
{
    if (!doc->OnUpdateSiteMap())
        ASSERT_TRUE(frame->ExecuteCommand(ID_SITE_MAP));
    ASSERT_NE(doc->m_pMapFrame, nullptr);
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
    frame->GetMdiClient()->setActiveSubWindow(doc->m_pMapFrame);
    ASSERT_EQ(frame->GetPrintView(), doc->m_pMapFrame->GetView());
    AnswerPrintDialog();
    ASSERT_TRUE(frame->ExecuteCommand(ID_FILE_PRINT));
    EXPECT_EQ(estimated, 1);
    EXPECT_EQ(ReadPdf(dir + "/Survey site map.pdf").pages, 1);

    frame->GetMdiClient()->setActiveSubWindow(frame->GetChildFrame());
    EXPECT_EQ(frame->GetPrintView(), view);
}

// Each view offers its own PDF file, through the print dialog and Print Direct alike:
// printing the site map never makes the data view offer the map's file, nor the other
// way round; a file the user chose for a view is offered to that view again.
TEST_F(PrintingTest, EachViewProposesItsOwnPdfFile)
{
    if (!doc->OnUpdateSiteMap()) {
        ASSERT_TRUE(frame->ExecuteCommand(ID_SITE_MAP));
    }
    ASSERT_NE(doc->m_pMapFrame, nullptr);
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
    QMdiArea& area = *frame->GetMdiClient();
    auto activate = [&](bool map) {
        area.setActiveSubWindow(map ? static_cast<QMdiSubWindow*>(doc->m_pMapFrame) : frame->GetChildFrame());
        ASSERT_EQ(frame->GetPrintView(), map ? static_cast<QWidget*>(doc->m_pMapFrame->GetView()) : view);
    };
    const std::string mapPdf = dir + "/Survey site map.pdf";
    const std::string viewPdf = dir + "/Survey.pdf";

    std::vector<std::string> offered;
    platform::SetPrintDialogResponder([&](QPrinter& printer, int) {
        offered.push_back(printer.outputFileName().toStdString());
        return true;
    });
    for (const bool map : {true, false, true, false}) {
        activate(map);
        ASSERT_TRUE(frame->ExecuteCommand(ID_FILE_PRINT));
    }
    EXPECT_EQ(offered, (std::vector<std::string>{mapPdf, viewPdf, mapPdf, viewPdf}));
    EXPECT_EQ(ReadPdf(mapPdf).pages, 1);
    EXPECT_EQ(ReadPdf(viewPdf).pages, ExpectedPages());

    // Print Direct asks for the file: the data view's own, then the one the user named
    // for it; the map's own in between.
    const std::string chosen = dir + "/deck.pdf";
    files.answers = {chosen, mapPdf, chosen};
    for (const bool map : {false, true, false}) {
        activate(map);
        ASSERT_TRUE(frame->ExecuteCommand(ID_FILE_PRINT_DIRECT));
    }
    ASSERT_EQ(files.requests.size(), 3u);
    EXPECT_EQ(files.requests[0].fileName, viewPdf);
    EXPECT_EQ(files.requests[1].fileName, mapPdf);
    EXPECT_EQ(files.requests[2].fileName, chosen);
    EXPECT_EQ(ReadPdf(chosen).pages, ExpectedPages());
    EXPECT_TRUE(testsupport::Boxes().empty());
}

}  // namespace
