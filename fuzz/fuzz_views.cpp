// The data view and the site map as widgets, fed absurd surveys: a survey read from
// fuzzed files (positions, intervals, fixes and traces anywhere) under fuzzed settings,
// opened in the data view's frame and the site map view at fuzzed client sizes, then
// scrolled, zoomed, moved and resized with fuzzed codes, and painted offscreen with
// their scroll bars after every step. The toolkit's scroll bars compute in int: a range
// and page they cannot hold crash their paint (a division by zero) or wrap. Nothing may
// crash or overflow, the bars' spans stay within the toolkit's arithmetic, and the
// pictures have the size of their widgets.

#include "fuzzqt.h"
#include "surveyinput.h"

#include "app/dataview/childframe.h"
#include "app/dataview/quarvisview.h"
#include "app/document/quarvisdoc.h"
#include "app/sitemap/mapview.h"
#include "views/backgroundmap.h"

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QScrollBar>
#include <QSettings>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

// The widest range plus page a bar may take. The toolkit's scroll bars compute range and
// page in int and unsigned and divide by their sum: both views keep their bars well
// inside that, at 2^30 (and one for the rounding of their coarser steps).
constexpr std::int64_t kBarSpan = (std::int64_t{1} << 30) + 1;

void CheckBar(const QScrollBar* bar, std::int64_t limit)
{
    const std::int64_t span = static_cast<std::int64_t>(bar->maximum()) - bar->minimum() + bar->pageStep();
    FUZZ_CHECK(bar->minimum() <= bar->maximum());
    FUZZ_CHECK(bar->pageStep() >= 0 && span <= limit);
}

// Paints the widget with its children (the scroll bars among them), as the screen does.
void Paint(QWidget& widget)
{
    const QPixmap picture = widget.grab();
    FUZZ_CHECK(picture.size() == widget.size());
}

int Track(FuzzedDataProvider& in)
{
    return in.ConsumeBool() ? in.ConsumeIntegralInRange(-1000, 1000) : in.ConsumeIntegral<int>();
}

QSize Client(FuzzedDataProvider& in)
{
    return QSize(in.ConsumeIntegralInRange(1, 400), in.ConsumeIntegralInRange(1, 400));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzzsupport::StartQt<QApplication>(argc, argv);
    fuzzsupport::AdoptQtFontCaches();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider in(data, size);
    const surveyinput::Survey survey = surveyinput::WriteSurvey(in);
    AppSettings settings;
    surveyinput::FillSettings(in, settings);
    // The static map is never fetched here: no server, and no waiting on one.
    settings.m_nMapOpacity = 0;
    CQuarvisDoc doc(settings);
    if (!doc.OnOpenDocument(survey.projectPath))
        return 0;

    // The data view in its frame.
    {
        CChildFrame frame(doc);
        CQuarvisView& view = *frame.GetView();
        frame.show();  // the bars paint only in a shown frame
        view.resize(Client(in));
        view.OnInitialUpdate();
        Paint(view);
        CheckBar(view.HorizontalBar(), kBarSpan);
        CheckBar(view.VerticalBar(), kBarSpan);
        const int steps = in.ConsumeIntegralInRange(0, 6);
        for (int i = 0; i < steps; ++i) {
            const auto code = static_cast<CQuarvisView::ScrollCode>(in.ConsumeIntegralInRange(0, 8));
            switch (in.ConsumeIntegralInRange(0, 3)) {
            case 0: view.OnHScroll(code, Track(in)); break;
            case 1: view.OnVScroll(code, Track(in)); break;
            case 2: view.OnMouseWheel(in.ConsumeIntegralInRange(-1200, 1200)); break;
            default: view.resize(Client(in)); break;
            }
            Paint(view);
            CheckBar(view.HorizontalBar(), kBarSpan);
            CheckBar(view.VerticalBar(), kBarSpan);
        }
    }

    // The site map.
    {
        CMapView view(doc);
        view.resize(Client(in));
        view.show();
        view.OnInitialUpdate();
        Paint(view);
        CheckBar(view.HorizontalBar(), kBarSpan);
        CheckBar(view.VerticalBar(), kBarSpan);
        const int steps = in.ConsumeIntegralInRange(0, 8);
        for (int i = 0; i < steps; ++i) {
            const auto code = static_cast<CMapView::ScrollCode>(in.ConsumeIntegralInRange(0, 8));
            switch (in.ConsumeIntegralInRange(0, 9)) {
            case 0: view.OnHScroll(code, Track(in)); break;
            case 1: view.OnVScroll(code, Track(in)); break;
            case 2:
                // A zoom click of either tool, anywhere.
                view.m_nZoomTool = in.ConsumeIntegralInRange(1, 2);
                view.OnLButtonDown(QPoint(in.ConsumeIntegralInRange(0, 400), in.ConsumeIntegralInRange(0, 400)));
                break;
            case 3: view.OnMoveRight(); break;
            case 4: view.OnMoveLeft(); break;
            case 5: view.OnMoveUp(); break;
            case 6: view.OnMoveDown(); break;
            case 7:
                switch (in.ConsumeIntegralInRange(0, 2)) {
                case 0: view.OnDefaultView(); break;
                case 1: view.OnHorizontalFit(); break;
                default: view.OnVerticalFit(); break;
                }
                break;
            case 8: view.resize(Client(in)); break;
            default:
                // The bars' own actions, as a click on an arrow, the trough or the thumb.
                (in.ConsumeBool() ? view.HorizontalBar() : view.VerticalBar())
                    ->triggerAction(static_cast<QAbstractSlider::SliderAction>(in.ConsumeIntegralInRange(1, 7)));
                break;
            }
            Paint(view);
            CheckBar(view.HorizontalBar(), kBarSpan);
            CheckBar(view.VerticalBar(), kBarSpan);
        }
    }
    // What the views left queued (repaints, deletions) goes with them.
    QCoreApplication::processEvents();
    return 0;
}
