// Printing the data view's pages of a profile of 1,048,576 traces: the print preview up
// to its first page drawn (with the number of pages it counts and the pages it drew),
// the preview turned page by page with the mouse wheel to its last page, and one page
// after another into a PDF file, the time per page.

#include "benchfiles.h"
#include "residentmemory.h"

#include "model/appsettings.h"
#include "model/baselineprofile.h"
#include "platform/core/fileerror.h"
#include "platform/gui/printableview.h"
#include "platform/gui/printpreviewdlg.h"
#include "views/radargrampage.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QWheelEvent>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

constexpr int kTraces = 1 << 20;
constexpr int kSamples = 256;

// Two rows of the one profile, printed as the data view prints them from a data area
// 700 pixels high.
class ProfilePrintout : public platform::PrintableView {
public:
    ProfilePrintout() : m_dir(benchfiles::MakeTempFolder())
    {
        const std::string base = m_dir + "/line01";
        std::ofstream(base + ".rad", std::ios::binary)
            << "SAMPLES:" + std::to_string(kSamples) +
                   "\r\nFREQUENCY:1000.000\r\nDISTANCE FLAG:1\r\nDISTANCE INTERVAL:0.05\r\nLAST TRACE:" +
                   std::to_string(kTraces) + "\r\n";
        benchfiles::WriteSamples(base + ".rd3", std::uint64_t{kTraces} * kSamples * 2, kSamples, false);
        loaded = m_profile.FindDataFile(base, true) && m_profile.Load(base, platform::MessageBoxReporter());
        m_state.rows = {{&m_profile, 0, true}, {&m_profile, 0, false}};
        m_state.settings = &m_settings;
        m_state.dataHeight = 700;
        m_state.screenTraces = 1200;
        m_state.documentPath = m_dir + "/bench.qvx";
    }
    ~ProfilePrintout() override
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_dir, ignored);
    }

    void OnPreparePrinting(platform::PrintInfo& info) override
    {
        const RadargramPage::Layout layout = RadargramPage::ComputeLayout(info, m_state.dataHeight, 2);
        info.m_nMaxPage = RadargramPage::PageCount(layout, m_state.rows);
    }
    void OnPrint(QPainter& painter, const platform::PrintInfo& info) override { m_page.Draw(painter, m_state, info); }
    void OnEndPrinting() override { m_page.ReleaseWindow(); }
    std::string GetPrintTitle() const override { return "bench"; }
    std::string GetDefaultPdfPath() const override { return m_dir + "/bench.pdf"; }

    const std::string& Folder() const { return m_dir; }
    // The height of the data area the pages take their scale from: the lower, the more
    // pages (700 pixels on a large screen, about 400 on a screen of 1024 x 700).
    void SetDataHeight(int height) { m_state.dataHeight = height; }
    bool loaded = false;

private:
    std::string m_dir;
    AppSettings m_settings;
    KBaseLineProfile m_profile{m_settings};
    RadargramPageState m_state;
    RadargramPage m_page;
};

ProfilePrintout& Printout()
{
    static ProfilePrintout printout;
    return printout;
}

// File > Print Preview to its first page on the screen: the pages are counted, one is
// drawn. Reports the pages counted, the pages drawn and the resident memory with the
// preview open (MB). The argument is the height of the data area: 700 pixels give 2,373
// pages, 415 (a screen of 1024 x 700) about 4,000.
void BM_PreviewFirstPage(benchmark::State& state)
{
    ProfilePrintout& view = Printout();
    if (!view.loaded) {
        state.SkipWithError("cannot load the profile");
        return;
    }
    view.SetDataHeight(static_cast<int>(state.range(0)));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageSize(QPageSize(QPageSize::A4));
    int pages = 0, drawn = 0;
    double resident = 0.0;
    for (auto _ : state) {
        platform::PrintPreviewDlg dialog(view, printer, 96.0);
        dialog.resize(1200, 900);
        benchmark::DoNotOptimize(dialog.grab());  // lays out and paints the page in sight
        pages = dialog.PageCount();
        drawn = dialog.PagesDrawn();
        resident = static_cast<double>(ResidentBytes()) / (1 << 20);
        view.OnEndPrinting();
    }
    view.SetDataHeight(700);
    state.counters["pages"] = pages;
    state.counters["drawn"] = drawn;
    state.counters["resident_MB"] = resident;
}
BENCHMARK(BM_PreviewFirstPage)->Arg(700)->Arg(415)->Unit(benchmark::kMillisecond)->UseRealTime();

// The preview of about 4,000 pages (a data area of 415 pixels) turned with the mouse
// wheel, a notch per page, from the first page to the last, each page painted as it
// comes into sight: the time per page, the pages it drew and the most it held at once,
// and the resident memory at the first page, at most and at the last (MB): all of it,
// and the part that is the program's own (without the pages of the mapped profile that
// the system keeps while it has room), which stays flat.
void BM_PreviewWheelToLastPage(benchmark::State& state)
{
    ProfilePrintout& view = Printout();
    if (!view.loaded) {
        state.SkipWithError("cannot load the profile");
        return;
    }
    view.SetDataHeight(415);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageSize(QPageSize(QPageSize::A4));
    const auto megabytes = [](long bytes) { return static_cast<double>(bytes) / (1 << 20); };
    int pages = 0, drawn = 0, held = 0, last = 0;
    double perPage = 0.0;
    long totalMax = 0, ownMax = 0;
    ResidentMemory first, end;
    for (auto _ : state) {
        platform::PrintPreviewDlg dialog(view, printer, 96.0);
        dialog.resize(1200, 900);
        QWidget* window = dialog.PageWindow();
        benchmark::DoNotOptimize(dialog.grab());  // lays out and paints the page in sight
        first = ReadResidentMemory();
        totalMax = first.total;
        ownMax = first.total - first.file;
        pages = dialog.PageCount();
        const QPointF at(window->width() / 2.0, window->height() / 2.0);
        const auto start = std::chrono::steady_clock::now();
        for (int page = 1; page < pages; ++page) {
            QWheelEvent notch(at, window->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(window, &notch);
            benchmark::DoNotOptimize(window->grab());
            held = std::max(held, dialog.PagesHeld());
            if (page % 64 == 0) {
                const ResidentMemory now = ReadResidentMemory();
                totalMax = std::max(totalMax, now.total);
                ownMax = std::max(ownMax, now.total - now.file);
            }
        }
        perPage = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() /
                  std::max(pages - 1, 1);
        last = dialog.CurrentPage();
        drawn = dialog.PagesDrawn();
        end = ReadResidentMemory();
        view.OnEndPrinting();
    }
    view.SetDataHeight(700);
    state.counters["pages"] = pages;
    state.counters["last_page_shown"] = last;
    state.counters["drawn"] = drawn;
    state.counters["held_max"] = held;
    state.counters["ms_per_page"] = perPage;
    state.counters["resident_MB_first"] = megabytes(first.total);
    state.counters["resident_MB_max"] = megabytes(std::max(totalMax, end.total));
    state.counters["resident_MB_last"] = megabytes(end.total);
    state.counters["own_MB_first"] = megabytes(first.total - first.file);
    state.counters["own_MB_max"] = megabytes(std::max(ownMax, end.total - end.file));
    state.counters["own_MB_last"] = megabytes(end.total - end.file);
}
BENCHMARK(BM_PreviewWheelToLastPage)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

// Page after page into a PDF file at 1200 dpi, as File > Print writes them: without
// filters, and through the usual viewing chain (DC, time gain, delete mean trace, AGC),
// which reads each trace window through the filters once for the pages it serves.
void BM_PrintPageToPdf(benchmark::State& state, bool filters)
{
    ProfilePrintout& view = Printout();
    const benchfiles::FilterChain chain(filters ? benchfiles::kViewingChain : "");
    if (!view.loaded || (filters && !chain.Loaded())) {
        state.SkipWithError("cannot load the profile or the filters");
        return;
    }
    QPdfWriter writer(QString::fromStdString(view.Folder() + "/pages.pdf"));
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setResolution(1200);
    QPainter painter(&writer);
    platform::PrintInfo info;
    info.m_rectDraw = QRect(0, 0, writer.width(), writer.height());
    info.m_nDpi = writer.logicalDpiX();
    view.OnPreparePrinting(info);
    int page = 0;
    for (auto _ : state) {
        if (page > 0)
            writer.newPage();
        info.m_nCurPage = 1 + page++ % info.m_nMaxPage;
        view.OnPrint(painter, info);
    }
    painter.end();
    view.OnEndPrinting();
    state.counters["resident_MB"] = static_cast<double>(ResidentBytes()) / (1 << 20);
}
BENCHMARK_CAPTURE(BM_PrintPageToPdf, plain, false)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_PrintPageToPdf, filtered, true)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    // Widgets without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
