#pragma once

#include "platform/core/printinfo.h"

#include "platform/core/platformapi.h"

#include <functional>
#include <memory>
#include <string>

class QPainter;
class QPrinter;
class QWidget;

namespace platform {

// A view that prints, as the printing commands see it: how many pages the paper of the
// printer in use takes, and each page drawn. Print, direct print and the preview all
// go through it, so a page looks the same on paper, in a PDF file and in the preview.
class PLATFORM_API PrintableView {
public:
    virtual ~PrintableView() = default;
    // Sets info.m_nMaxPage for the paper `info` describes. Asked again whenever the
    // printer or its paper may have changed (after the print dialog, for every preview).
    virtual void OnPreparePrinting(PrintInfo& info) = 0;
    // Draws page info.m_nCurPage; the painter's origin is the drawing rectangle's corner.
    virtual void OnPrint(QPainter& painter, const PrintInfo& info) = 0;
    // At the end of a printout, however it ended, and when a preview closes: what the
    // pages shared may go.
    virtual void OnEndPrinting() {}
    // The job's name, and the PDF file offered when none has been chosen yet.
    virtual std::string GetPrintTitle() const = 0;
    virtual std::string GetDefaultPdfPath() const = 0;
    // Why the printout may not go into the file `path` (the text of a warning box;
    // the dialog that chose the file then comes back), or nothing when it may.
    virtual std::string WhyNotOutputFile(const std::string& /*path*/) const { return {}; }

    // The PDF file this view last printed into; offered to it again, never to another
    // view. Empty until the view has printed into a file.
    std::string m_strPdfPath;
};

// The file types of the dialogs that choose a PDF file.
inline constexpr char kPdfFileFilter[] = "PDF files (*.pdf)|*.pdf|All files (*.*)|*.*||";

struct PrintResult {
    enum Outcome { kPrinted, kCancelled, kFailed };
    Outcome outcome = kCancelled;
    int pages = 0;       // pages printed
    std::string path;    // the PDF file written or meant, when printing to a file
    std::string error;   // why it failed
};

// The paper of `printer` as a view's pages see it, with the screen's resolution.
PLATFORM_API PrintInfo PrintInfoFor(const QPrinter& printer, double screenDpi);

// The program's printer: the system's default one, or PDF output where the system has
// no printer.
PLATFORM_API std::unique_ptr<QPrinter> CreateApplicationPrinter();

// Print (direct false): the print dialog on `printer`, then the pages chosen there;
// Print Direct: every page on the printer as it is set up, asking only for the file of
// a PDF printer. A PDF printer offers the view's own file: the one it last printed
// into, else the one Print Setup named for the printer (to the next print), else the
// view's default; a file one view printed into is never offered to another. A file the
// view refuses (WhyNotOutputFile) is told, and the dialog comes back. The page
// count follows the printer used. PDF output goes to a temporary file that replaces the
// chosen one only once complete. While the pages print, a dialog names the page and
// the number of pages and the windows keep painting; its Cancel stops after the page
// being printed, drops the job and leaves no file (kCancelled).
// `owner` gives the dialogs their parent and the screen resolution.
PLATFORM_API PrintResult FilePrint(PrintableView& view, QPrinter& printer, QWidget* owner, bool direct);

// The print preview (PrintPreviewDlg) of the pages for the paper the printer has;
// its Print... button closes it and prints through the print dialog, whose outcome is
// returned (kCancelled when nothing was printed).
PLATFORM_API PrintResult FilePrintPreview(PrintableView& view, QPrinter& printer, QWidget* owner);

// Stands in for the print dialog in tests: gets the printer (which it may change as a
// user would: file, page range) and the estimated last page, and answers OK (true) or
// Cancel. An empty function removes it.
using PrintDialogHandler = std::function<bool(QPrinter& printer, int maxPage)>;
PLATFORM_API void SetPrintDialogResponder(PrintDialogHandler responder);

}  // namespace platform
