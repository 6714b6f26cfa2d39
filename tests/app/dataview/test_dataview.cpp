// The data view in its frame: it shows the open project's profiles as the radargram
// renderer draws them, scrolls the document's position, and comes and goes with the
// project in the main frame.

#include "app/dataview/childframe.h"
#include "app/shell/framedocument.h"
#include "app/shell/mainframe.h"
#include "app/document/quarvisdoc.h"
#include "app/dataview/quarvisview.h"

#include "model/appsettings.h"
#include "model/radarprofile.h"
#include "model/radarprofileset.h"
#include "platform/core/messagebox.h"
#include "views/radargramrenderer.h"
#include "views/scaleaxis.h"
#include "views/tracewindowcache.h"

#include "../../model/projectfixtures.h"
#include "testsupport.h"

#include <QCoreApplication>
#include <QMdiArea>
#include <QPainter>
#include <QScrollBar>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr int kTraces = 2000;
constexpr int kSamples = 512;
const QSize kClient(600, 400);

// Two profiles whose samples count up, so that the colour changes every few traces
// (16-bit values wrap around the whole range).
std::string WriteProject(const std::string& dir, int frequencySteps = 1)
{
    projectfixtures::ProfileFiles files;
    files.traces = kTraces;
    files.samples = kSamples;
    projectfixtures::WriteProfile(dir, "LINE01", files, 1);
    projectfixtures::WriteProfile(dir, "LINE02", files, 7000);
    // A sampling frequency of 10000 MHz by default, so that the axes have a scale whose
    // labels (up to 51 ns) leave the data area at its usual place.
    for (const char* rad : {"/LINE01.RAD", "/LINE02.RAD"})
        testsupport::WriteFile(dir + rad, testsupport::ReadFile(dir + rad) + "FREQUENCY STEPS:" +
                                              std::to_string(frequencySteps) +
                                              "\r\nSYSTEM CALIBRATION:0.0001\r\n");
    return testsupport::WriteFile(dir + "/Site.qvx",
                                  "VERSION:1\r\nNUMBER_OF_BASELINES:1\r\nBASELINE:1\r\nSTART_X:0.000\r\n"
                                  "START_Y: 0.000\r\nSTOP_X:10.000\r\nSTOP_Y:0.000\r\nNUMBER_OF_PROFILES:2\r\n"
                                  "LINE01\r\nX_LENGTH:0.000\r\nX_ANGLE:270.000\r\nX_DIST2BASE:1.000\r\n"
                                  "LINE02\r\nX_LENGTH:0.000\r\nX_ANGLE:270.000\r\nX_DIST2BASE:2.000\r\n");
}

// The sample a profile holds at display trace t, read straight from its file mapping.
short SampleAt(const CQuarvisDoc& doc, int row, int displayTrace, int sample)
{
    const KRadarProfile* p = doc.GetCurrentSet()->m_matrix.GetProfile(doc.m_nFirstVisibleProfile + row);
    const int offset = doc.m_profileOffsets[static_cast<std::size_t>(doc.m_nCurSet)]
                                           [static_cast<std::size_t>(doc.m_nFirstVisibleProfile + row)];
    const int n = p->m_header.m_lastTrace;
    const int trace = doc.IsProfileForward(p) ? displayTrace + offset : n - 1 - (displayTrace + offset);
    std::vector<short> one(static_cast<std::size_t>(kSamples));
    p->GetTraces16(one.data(), trace, 1, false);
    return one[static_cast<std::size_t>(sample)];
}

class DataViewTest : public testing::Test {
protected:
    void SetUp() override
    {
        testsupport::ResetBoxes();
        ASSERT_EQ(1, doc.OnOpenDocument(WriteProject(testsupport::ScratchDir())));
        ASSERT_EQ(2, doc.GetVisibleProfileCount());
        ASSERT_EQ(0, settings.m_bData32);
        frame = std::make_unique<CChildFrame>(doc);
        view = frame->GetView();
        view->resize(kClient);
        view->OnInitialUpdate();
    }

    // The renderer called directly on the document's state, as a printout or test would.
    QImage DirectPicture() const
    {
        RadargramState state;
        TraceWindowCache windows;
        std::vector<TraceWindowRow> windowRows;
        const KRadarProfileSet* set = doc.GetCurrentSet();
        for (int i = 0; i < doc.GetVisibleProfileCount(); ++i) {
            const int column = doc.m_nFirstVisibleProfile + i;
            const KRadarProfile* p = set->m_matrix.GetProfile(column);
            const int offset = doc.m_profileOffsets[static_cast<std::size_t>(doc.m_nCurSet)][static_cast<std::size_t>(column)];
            const bool forward = doc.IsProfileForward(p) != 0;
            state.rows.push_back({p, offset, forward});
            windowRows.push_back({p, offset, forward});
        }
        int trace = doc.m_nFirstVisibleTrace;
        int sample = doc.m_nFirstVisibleSample;
        state.client = kClient;
        state.settings = &settings;
        state.setOffset = doc.m_setOffsets[static_cast<std::size_t>(doc.m_nCurSet)];
        state.markerIndexOffset = doc.GetMarkerIndexOffset();
        state.view = RadargramRenderer::LayOutDataArea(state, trace, sample);
        windows.SetRows(windowRows);
        windows.SetOptions(&settings, false, true, false);
        windows.LoadTraceWindow();
        RadargramRenderer renderer;
        renderer.m_nLastFirstTrace = trace;
        renderer.m_nLastFirstSample = sample;
        CScaleAxis axis;
        QImage picture(kClient, QImage::Format_RGB32);
        QPainter painter(&picture);
        renderer.Draw(painter, state, windows, axis);
        return picture;
    }

    QRgb Colour(short sample) const { return 0xFF000000u | RadargramRenderer::ColorFromSample16(settings.m_palette, sample); }

    AppSettings settings;
    CQuarvisDoc doc{settings};
    std::unique_ptr<CChildFrame> frame;
    CQuarvisView* view = nullptr;
};

TEST_F(DataViewTest, ShowsTheDocumentsProfilesAsTheRendererDrawsThem)
{
    settings.m_palette.contrast = 3.0f;
    const QImage shown = view->RenderPicture();
    const QImage direct = DirectPicture();
    ASSERT_EQ(kClient, shown.size());
    EXPECT_EQ(480, doc.m_nVisibleTraces);

    // Strips of 150 rows: a point in each strip shows its own profile's sample.
    struct Point {
        int row, trace, sample;
    };
    for (const Point& p : std::vector<Point>{{0, 0, 0}, {0, 37, 100}, {0, 479, 140}, {1, 3, 0}, {1, 250, 77}}) {
        const int x = 50 + p.trace;
        const int y = 50 + p.row * 150 + p.sample;
        EXPECT_EQ(direct.pixel(x, y), shown.pixel(x, y)) << x << "," << y;
        EXPECT_EQ(Colour(SampleAt(doc, p.row, p.trace, p.sample)), shown.pixel(x, y)) << x << "," << y;
    }
    EXPECT_EQ(qRgb(0, 0, 0), shown.pixel(45, 120));  // the axes' frame, 5 pixels out
    EXPECT_EQ(direct, shown);
}

TEST_F(DataViewTest, ScrollingMovesTheDocumentsPositionAndThePicture)
{
    const QImage before = view->RenderPicture();

    view->HorizontalBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(10, doc.m_nFirstVisibleTrace);
    EXPECT_EQ(10, view->HorizontalBar()->value());
    view->VerticalBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(10, doc.m_nFirstVisibleSample);
    QImage after = view->RenderPicture();
    // The strip pixels moved 10 left and 10 up; the reused ones match a fresh paint.
    for (const QPoint& p : {QPoint(50, 50), QPoint(300, 120), QPoint(50 + 469, 50 + 150 + 139)})
        EXPECT_EQ(before.pixel(p + QPoint(10, 10)), after.pixel(p)) << p.x() << "," << p.y();
    EXPECT_EQ(Colour(SampleAt(doc, 1, 10 + 479, 10 + 149)), after.pixel(50 + 479, 50 + 150 + 149));
    EXPECT_EQ(DirectPicture(), after);

    // Page steps are half the data area; the ends of the data hold.
    view->OnHScroll(CQuarvisView::SB_PAGEDOWN);
    EXPECT_EQ(250, doc.m_nFirstVisibleTrace);
    view->OnHScroll(CQuarvisView::SB_THUMBTRACK, 100000);
    EXPECT_EQ(kTraces - 480, doc.m_nFirstVisibleTrace);
    view->OnVScroll(CQuarvisView::SB_THUMBTRACK, 100000);
    EXPECT_EQ(kSamples - 150, doc.m_nFirstVisibleSample);
    view->OnHScroll(CQuarvisView::SB_THUMBTRACK, -50);
    EXPECT_EQ(0, doc.m_nFirstVisibleTrace);
    view->OnMouseWheel(120);
    EXPECT_EQ(120, doc.m_nFirstVisibleTrace);
    view->OnVScroll(CQuarvisView::SB_LINEUP);
    EXPECT_EQ(kSamples - 160, doc.m_nFirstVisibleSample);
    EXPECT_EQ(DirectPicture(), view->RenderPicture());
}

TEST_F(DataViewTest, PicturesFollowTheRowsTheDocumentShows)
{
    doc.m_nFirstVisibleProfile = 1;  // one row left, now the second profile
    const QImage shown = view->RenderPicture();
    EXPECT_EQ(Colour(SampleAt(doc, 0, 5, 200)), shown.pixel(55, 250));
    EXPECT_EQ(DirectPicture(), shown);
}

// At 1000 MHz the strips reach 150 ns: labels of three digits need more room than the
// usual 50 pixels, so the data area moves right and the title "Time [ns]" stays on
// screen, left of them; mouse and picture follow the moved area.
TEST(DataViewAxes, WideTimeLabelsMoveTheDataAreaRight)
{
    testsupport::ResetBoxes();
    AppSettings settings;
    CQuarvisDoc doc{settings};
    ASSERT_EQ(1, doc.OnOpenDocument(WriteProject(testsupport::ScratchDir(), 10)));
    CChildFrame frame(doc);
    CQuarvisView* view = frame.GetView();
    view->resize(kClient);
    view->OnInitialUpdate();
    const DataViewTransform v = view->BuildState(kClient).view;
    ASSERT_GT(v.marginX, 50);
    EXPECT_LT(v.marginX, 80);
    // The right side keeps its room, widened for the three-digit labels and the profile
    // names beside them.
    EXPECT_LT(v.marginX + v.width, kClient.width() - 70);
    EXPECT_EQ(v.width, doc.m_nVisibleTraces);

    const QImage shown = view->RenderPicture();
    EXPECT_EQ(qRgb(0, 0, 0), shown.pixel(v.marginX - 5, 120));  // the frame, 5 pixels out
    const QRgb first = 0xFF000000u | RadargramRenderer::ColorFromSample16(settings.m_palette,
                                                                          SampleAt(doc, 0, 0, 10));
    EXPECT_EQ(first, shown.pixel(v.marginX, v.marginY + 10));
    // The title lies whole between the window's edge and the labels: its leftmost column
    // is inside, and the window's first column is blank.
    auto darkInColumn = [&](int x) {
        for (int y = v.marginY; y < v.marginY + v.height; ++y)
            if (qGray(shown.pixel(x, y)) < 128)
                return true;
        return false;
    };
    EXPECT_FALSE(darkInColumn(0));
    int titleLeft = -1;
    for (int x = 0; x < v.marginX - 40 && titleLeft < 0; ++x)
        if (darkInColumn(x))
            titleLeft = x;
    EXPECT_GE(titleLeft, 1) << "no title left of the labels";
    EXPECT_TRUE(testsupport::Boxes().empty());
}

// Headers with absurd values open. One naming 2147483647 traces over a data file of 2000
// opens, after its warning, as a profile of 2000 traces: the scroll range follows the
// data. One with a trace interval of 1e300 m opens with a distance axis whose labels,
// hundreds of digits long, are left out instead of drawn over each other as a black bar.
TEST(DataViewAxes, AbsurdHeaderValuesOpenWithTheDataAndReadableAxes)
{
    struct Case {
        const char* name;
        const char* lines;
        std::size_t boxes;
    };
    const Case cases[] = {
        {"last trace beyond the data", "LAST TRACE:2147483647\r\n", 1},
        {"interval of 1e300", "DISTANCE INTERVAL:1e300\r\n", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::ResetBoxes();
        const std::string dir = testsupport::ScratchDir();
        const std::string path = WriteProject(dir);
        for (const char* rad : {"/LINE01.RAD", "/LINE02.RAD"})
            testsupport::WriteFile(dir + rad, testsupport::ReadFile(dir + rad) + c.lines);
        AppSettings settings;
        CQuarvisDoc doc{settings};
        ASSERT_EQ(1, doc.OnOpenDocument(path));
        EXPECT_EQ(c.boxes, testsupport::Boxes().size());
        CChildFrame frame(doc);
        CQuarvisView* view = frame.GetView();
        view->resize(kClient);
        view->OnInitialUpdate();
        const DataViewTransform v = view->BuildState(kClient).view;
        EXPECT_EQ(kTraces - v.width, view->HorizontalBar()->maximum());
        const QImage shown = view->RenderPicture();
        // Below the data area: the distance labels, short runs of digits.
        int longest = 0, run = 0;
        for (int x = 0; x < shown.width(); ++x) {
            bool ink = false;
            for (int y = v.marginY + v.height + 12; y < v.marginY + v.height + 30 && y < shown.height(); ++y)
                ink = ink || qGray(shown.pixel(x, y)) < 160;
            run = ink ? run + 1 : 0;
            longest = std::max(longest, run);
        }
        EXPECT_GT(longest, 0);
        EXPECT_LT(longest, 100);
    }
}

// The toolkit's scroll bars compute in int and unsigned: a range plus page near 2^31
// wraps, and their paint divides by it. Profiles placed absurdly far from each other (a
// tiny trace interval, a vast distance to the baseline crossing) give offsets near the
// int limits; the bar then shows the traces in coarser steps, paints with the view, and
// its thumb still reaches the first and last positions exactly.
TEST(DataViewScrolling, ScrollBarsHoldOffsetsAtTheIntLimits)
{
    struct Case {
        const char* name;
        const char* interval;
        const char* length;  // LINE02's distance to the baseline crossing
    };
    const Case cases[] = {
        {"interval 1e-12, crossing 1 m ahead", "1e-12", "1.000"},
        {"interval 1e-12, crossing 1 m behind", "1e-12", "-1.000"},
        {"crossing 1e15 m ahead", "0.05", "1000000000000000.000"},
        {"crossing 1e15 m behind", "0.05", "-1000000000000000.000"},
    };
    constexpr std::int64_t kLimit = std::int64_t{1} << 30;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::ResetBoxes();
        const std::string dir = testsupport::ScratchDir();
        const std::string path = WriteProject(dir);
        for (const char* rad : {"/LINE01.RAD", "/LINE02.RAD"})
            testsupport::WriteFile(dir + rad, testsupport::ReadFile(dir + rad) + "DISTANCE INTERVAL:" + c.interval +
                                                  "\r\n");
        std::string qvx = testsupport::ReadFile(path);
        const std::size_t second = qvx.rfind("X_LENGTH:0.000");
        ASSERT_NE(std::string::npos, second);
        qvx.replace(second, 14, std::string("X_LENGTH:") + c.length);
        testsupport::WriteFile(path, qvx);

        AppSettings settings;
        CQuarvisDoc doc{settings};
        ASSERT_EQ(1, doc.OnOpenDocument(path));
        CChildFrame frame(doc);
        CQuarvisView* view = frame.GetView();
        frame.show();  // the bars paint only in a shown frame
        view->resize(kClient);
        view->OnInitialUpdate();
        ASSERT_EQ(2, doc.GetVisibleProfileCount());

        // The designed range: from the first trace of the profile furthest ahead to the
        // last page of the longest.
        const std::vector<std::int32_t>& offsets = doc.m_profileOffsets[static_cast<std::size_t>(doc.m_nCurSet)];
        const std::int64_t before = std::max(offsets[0], offsets[1]);
        const std::int64_t longest = kTraces - std::int64_t{std::min(offsets[0], offsets[1])};
        const int width = view->BuildState(kClient).view.width;
        const int first = static_cast<int>(-before);
        const int last = static_cast<int>(std::min<std::int64_t>(longest - width, INT_MAX));
        ASSERT_GT(static_cast<std::int64_t>(last) - first + width, kLimit);

        QScrollBar* bar = view->HorizontalBar();
        auto check = [&](const char* when) {
            for (const QScrollBar* b : {view->HorizontalBar(), view->VerticalBar()}) {
                EXPECT_LE(static_cast<std::int64_t>(b->maximum()) - b->minimum() + b->pageStep(), kLimit + 1) << when;
                EXPECT_GE(b->pageStep(), 1) << when;
            }
            EXPECT_EQ(view->size(), view->grab().size()) << when;
            EXPECT_EQ(kClient, view->RenderPicture().size()) << when;
        };
        check("opened");
        // The thumb dragged to the end, a line back, and to the start again.
        bar->setSliderPosition(bar->maximum());
        EXPECT_EQ(last, doc.m_nFirstVisibleTrace);
        check("at the end");
        bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
        EXPECT_EQ(last - 10, doc.m_nFirstVisibleTrace);
        EXPECT_LT(bar->value(), bar->maximum());
        bar->setSliderPosition(bar->minimum());
        EXPECT_EQ(first, doc.m_nFirstVisibleTrace);
        check("back at the start");
        EXPECT_TRUE(testsupport::Boxes().empty());
    }
}

TEST(DataViewFrame, OpeningAndClosingTheProjectBringsAndTakesTheDataView)
{
    testsupport::ResetBoxes();
    AppSettings settings;
    CMainFrame mainFrame(settings);
    ASSERT_TRUE(mainFrame.LoadFrame());
    FrameDocument doc(settings, mainFrame);
    ASSERT_EQ(1, doc.OnOpenDocument(WriteProject(testsupport::ScratchDir())));

    mainFrame.SetActiveDocument(&doc);
    CChildFrame* child = mainFrame.GetChildFrame();
    ASSERT_NE(nullptr, child);
    EXPECT_EQ("Data view", child->windowTitle().toStdString());
    EXPECT_EQ(1, mainFrame.findChild<QMdiArea*>()->subWindowList().size());
    ASSERT_EQ(child->GetView(), mainFrame.GetDataView());

    // The document's hooks reach the view: a scroll made elsewhere shows at the next paint.
    doc.m_nFirstVisibleTrace = 30;
    doc.UpdateAllViews();
    EXPECT_EQ(30, mainFrame.GetDataView()->HorizontalBar()->value());
    doc.ReloadDataViews(1);

    doc.OnCloseDocument();
    mainFrame.SetActiveDocument(nullptr);
    EXPECT_EQ(nullptr, mainFrame.GetChildFrame());
    EXPECT_TRUE(mainFrame.findChild<QMdiArea*>()->subWindowList().isEmpty());
    EXPECT_TRUE(testsupport::Boxes().empty());
}

// The frame does not go by itself: it asks for the project to be closed (the main frame
// runs File > Close, with its question), and stays until the project goes.
TEST_F(DataViewTest, ClosingTheFrameAsksForTheProjectToCloseAndStays)
{
    doc.SetModifiedFlag(true);
    int requests = 0;
    QObject::connect(frame.get(), &CChildFrame::closeRequested, [&] { ++requests; });
    EXPECT_FALSE(frame->close());
    EXPECT_EQ(1, requests);
    EXPECT_TRUE(testsupport::Boxes().empty());
    EXPECT_TRUE(doc.IsModified());
}

}  // namespace
