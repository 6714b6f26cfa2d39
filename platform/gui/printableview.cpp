#include "printableview.h"

#include "filedlg.h"
#include "guimessagebox.h"
#include "printpreviewdlg.h"
#include "printprogressdlg.h"
#include "waitcursor.h"

#include "platform/core/atomicfile.h"

#include <QApplication>
#include <QFile>
#include <QIODevice>
#include <QPageRanges>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScreen>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace platform {
namespace {

PrintDialogHandler& Responder()
{
    static PrintDialogHandler responder;
    return responder;
}

std::string PathBytes(const QString& path)
{
    const QByteArray bytes = QFile::encodeName(path);
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

QString PathText(const std::string& path)
{
    return QFile::decodeName(QByteArray::fromStdString(path));
}

double ScreenDpi(const QWidget* owner)
{
    if (owner)
        return owner->logicalDpiX();
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        return screen->logicalDotsPerInchX();
    return 96.0;
}

QWidget* DialogParent(QWidget* owner)
{
    return owner ? owner->window() : QApplication::activeWindow();
}

// The PDF writer's bytes into the file that replaces the target once it is complete.
class ReplacementDevice : public QIODevice {
public:
    explicit ReplacementDevice(ReplacementFile& file) : m_file(file) { open(QIODevice::WriteOnly); }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override
    {
        return size >= 0 && m_file.Write(data, static_cast<std::size_t>(size)) ? size : -1;
    }

private:
    ReplacementFile& m_file;
};

// The pages to print of `count`: all of them, or those of the range the print dialog
// chose (a range past the last page prints nothing).
std::vector<int> ChosenPages(const QPrinter& printer, int count, bool all)
{
    std::vector<int> pages;
    const QPageRanges ranges = printer.pageRanges();
    const bool ranged = !all && printer.printRange() == QPrinter::PageRange;
    for (int p = 1; p <= count; ++p) {
        if (!ranged || (ranges.isEmpty() ? p >= printer.fromPage() && p <= printer.toPage() : ranges.contains(p)))
            pages.push_back(p);
    }
    return pages;
}

// The pages, one after the other. With `progress` the dialog follows the pages, the
// windows paint between them, and Cancel stops after the page being printed; false
// when it did.
bool PaintPages(PrintableView& view, QPagedPaintDevice& device, QPainter& painter, PrintInfo info,
                const std::vector<int>& pages, PrintProgressDlg* progress)
{
    std::optional<WaitCursor> wait;
    if (!progress)
        wait.emplace();
    bool cancelled = false;
    int index = 0;
    for (const int page : pages) {
        ++index;
        if (progress) {
            progress->SetPage(page, index);
            progress->ProcessEvents();
            if ((cancelled = progress->IsCancelled()))
                break;
        }
        if (index > 1)
            device.newPage();
        info.m_nCurPage = page;
        painter.save();
        view.OnPrint(painter, info);
        painter.restore();
        if (progress) {
            RespondToPrintProgress(*progress);
            progress->ProcessEvents();
            if ((cancelled = progress->IsCancelled()))
                break;
        }
    }
    return !cancelled;
}

// The progress dialog of a printout of `count` pages, where there are windows to show
// it in.
std::unique_ptr<PrintProgressDlg> ShowProgress(const QPrinter& printer, int count, QWidget* owner)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return nullptr;
    auto progress = std::make_unique<PrintProgressDlg>(printer.docName(), count, DialogParent(owner));
    progress->show();
    return progress;
}

// The chosen pages on the printer; a PDF printer's file is written through a temporary
// file, so that a failure leaves the file that was there.
PrintResult Output(PrintableView& view, QPrinter& printer, double screenDpi, bool direct, QWidget* owner)
{
    PrintResult result;
    PrintInfo info = PrintInfoFor(printer, screenDpi);
    info.m_bDirect = direct;
    view.OnPreparePrinting(info);
    const std::vector<int> pages = ChosenPages(printer, info.m_nMaxPage, direct);
    if (pages.empty())
        return result;

    if (printer.outputFormat() != QPrinter::PdfFormat) {
        QPainter painter;
        if (!painter.begin(&printer)) {
            result.outcome = PrintResult::kFailed;
            result.error = "The printer " + PathBytes(printer.printerName()) + " cannot be used.";
            return result;
        }
        const std::unique_ptr<PrintProgressDlg> progress = ShowProgress(printer, static_cast<int>(pages.size()), owner);
        if (!PaintPages(view, printer, painter, info, pages, progress.get())) {
            // The job is dropped where the print system allows it (CUPS does not: the pages
            // printed so far still go to the printer); a file it was writing goes.
            printer.abort();
            painter.end();
            if (!printer.outputFileName().isEmpty())
                QFile::remove(printer.outputFileName());
            return result;
        }
        if (!painter.end() || printer.printerState() == QPrinter::Error) {
            result.outcome = PrintResult::kFailed;
            result.error = "The printer " + PathBytes(printer.printerName()) + " reported an error.";
            return result;
        }
        result.outcome = PrintResult::kPrinted;
        result.pages = static_cast<int>(pages.size());
        return result;
    }

    result.path = PathBytes(printer.outputFileName());
    result.outcome = PrintResult::kFailed;
    if (result.path.empty()) {
        result.error = "No file was named for the output.";
        return result;
    }
    if (IsReadOnlyFile(result.path)) {
        result.error = "The file is read-only.";
        return result;
    }
    ReplacementFile file(result.path);
    if (!file.IsOpen()) {
        result.error = file.Error();
        return result;
    }
    // Up until the file is in place: the end of a long printout takes a moment.
    std::unique_ptr<PrintProgressDlg> progress;
    {
        ReplacementDevice device(file);
        QPdfWriter writer(&device);
        writer.setPageLayout(printer.pageLayout());
        writer.setResolution(printer.resolution());
        writer.setTitle(printer.docName());
        writer.setCreator(printer.creator());
        QPainter painter;
        if (!painter.begin(&writer)) {
            result.error = "The PDF output could not be started.";
            return result;
        }
        progress = ShowProgress(printer, static_cast<int>(pages.size()), owner);
        const bool complete = PaintPages(view, writer, painter, info, pages, progress.get());
        painter.end();
        if (!complete) {
            // The temporary file goes with `file`: the target stays as it was.
            result.outcome = PrintResult::kCancelled;
            return result;
        }
    }
    if (!file.Commit()) {
        result.error = file.Error();
        return result;
    }
    result.outcome = PrintResult::kPrinted;
    result.pages = static_cast<int>(pages.size());
    return result;
}

// The file the last print left on a printer. Any other file the printer holds was
// named in Print Setup.
struct LeftFile {
    const QPrinter* printer = nullptr;
    QString file;
};

LeftFile& LastLeft()
{
    static LeftFile left;
    return left;
}

// The printer's file while one view prints: the view's own is offered. The printer
// keeps the file of the last print (clearing it would turn a PDF printer into the
// system's), and that file counts as no one's choice for the next view.
class OfferedPdf {
public:
    OfferedPdf(PrintableView& view, QPrinter& printer) : m_view(view), m_printer(printer)
    {
        const LeftFile& left = LastLeft();
        if (left.printer != &printer || left.file != printer.outputFileName())
            m_setupFile = PathBytes(printer.outputFileName());
    }
    OfferedPdf(const OfferedPdf&) = delete;
    OfferedPdf& operator=(const OfferedPdf&) = delete;
    ~OfferedPdf()
    {
        if (m_taken)
            m_view.m_strPdfPath = m_taken.value();
        LastLeft() = {&m_printer, m_printer.outputFileName()};
    }

    std::string Path() const
    {
        if (!m_view.m_strPdfPath.empty())
            return m_view.m_strPdfPath;
        return m_setupFile.empty() ? m_view.GetDefaultPdfPath() : m_setupFile;
    }
    // A PDF printer offers the view's file.
    void Offer()
    {
        if (m_printer.outputFormat() == QPrinter::PdfFormat)
            m_printer.setOutputFileName(PathText(Path()));
    }
    // The view printed into this file: it is the view's from now on.
    void Printed(const PrintResult& result)
    {
        if (result.outcome == PrintResult::kPrinted && !result.path.empty())
            m_taken = result.path;
    }

private:
    PrintableView& m_view;
    QPrinter& m_printer;
    std::string m_setupFile;  // named in Print Setup; empty: none
    std::optional<std::string> m_taken;
};

// The heap gives what the pages took back to the system rather than keeping it for
// later: a printout or a preview is no steady need.
void ReleaseFreedMemory()
{
#if defined(__GLIBC__)
    ::malloc_trim(0);
#endif
}

// Ends the view's printout however the print ends (the pages are counted before the
// print dialog already).
class EndPrinting {
public:
    explicit EndPrinting(PrintableView& view) : m_view(view) {}
    EndPrinting(const EndPrinting&) = delete;
    EndPrinting& operator=(const EndPrinting&) = delete;
    ~EndPrinting()
    {
        m_view.OnEndPrinting();
        ReleaseFreedMemory();
    }

private:
    PrintableView& m_view;
};

bool RunPrintDialog(QPrinter& printer, int maxPage, QWidget* owner)
{
    if (Responder())
        return Responder()(printer, maxPage);
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return false;
    QPrintDialog dialog(&printer, DialogParent(owner));
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    dialog.setMinMax(1, std::max(maxPage, 1));
    return dialog.exec() == QDialog::Accepted;
}

}  // namespace

PrintInfo PrintInfoFor(const QPrinter& printer, double screenDpi)
{
    PrintInfo info;
    info.m_rectDraw = QRect(0, 0, printer.width(), printer.height());
    info.m_nDpi = printer.logicalDpiX();
    info.m_dScreenDpi = screenDpi > 0.0 ? screenDpi : 96.0;
    return info;
}

std::unique_ptr<QPrinter> CreateApplicationPrinter()
{
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    if (QPrinterInfo::availablePrinterNames().isEmpty())
        printer->setOutputFormat(QPrinter::PdfFormat);
    return printer;
}

PrintResult FilePrint(PrintableView& view, QPrinter& printer, QWidget* owner, bool direct)
{
    const double screenDpi = ScreenDpi(owner);
    const EndPrinting end(view);
    printer.setDocName(PathText(view.GetPrintTitle()));
    const bool pdf = printer.outputFormat() == QPrinter::PdfFormat;
    OfferedPdf offered(view, printer);
    if (!direct) {
        // The dialog offers the view's PDF; the user may name another.
        offered.Offer();
        PrintInfo estimate = PrintInfoFor(printer, screenDpi);
        view.OnPreparePrinting(estimate);
        for (;;) {
            if (!RunPrintDialog(printer, estimate.m_nMaxPage, owner))
                return {};
            // A file chosen there that the view refuses: told, and the dialog again.
            const std::string file = PathBytes(printer.outputFileName());
            const std::string why = file.empty() ? std::string() : view.WhyNotOutputFile(file);
            if (why.empty())
                break;
            MessageBox(why, "Warning", MB_OK | MB_ICONWARNING, HandleFromWidget(DialogParent(owner)));
        }
    } else if (pdf) {
        // A file is no sheet of paper: printing into one never replaces a file unasked.
        std::string path = offered.Path();
        if (!SaveFileDialog("pdf", path, kPdfFileFilter, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                            HandleFromWidget(DialogParent(owner)), path,
                            [&view](const std::string& chosen) { return view.WhyNotOutputFile(chosen); }))
            return {};
        printer.setOutputFileName(PathText(path));
    }
    PrintResult result = Output(view, printer, screenDpi, direct, owner);
    offered.Printed(result);
    return result;
}

PrintResult FilePrintPreview(PrintableView& view, QPrinter& printer, QWidget* owner)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return {};
    const double screenDpi = ScreenDpi(owner);
    printer.setDocName(PathText(view.GetPrintTitle()));
    // A preview shows every page, whatever range the last print chose.
    printer.setPrintRange(QPrinter::AllPages);
    printer.setPageRanges(QPageRanges());
    bool print = false;
    {
        PrintPreviewDlg dialog(view, printer, screenDpi, DialogParent(owner));
        dialog.exec();
        print = dialog.PrintChosen();
    }
    // The pages in sight went with the dialog; what they shared goes now.
    view.OnEndPrinting();
    ReleaseFreedMemory();
    if (!print)
        return {};
    return FilePrint(view, printer, owner, false);
}

void SetPrintDialogResponder(PrintDialogHandler responder)
{
    Responder() = std::move(responder);
}

}  // namespace platform
