// The data view's controls: toolbar 146 of its frame (marker tools, filters, hyperbola,
// channel, contrast slider), the main frame's slider bar, Change Palette, the stored
// place of the frame, and the selection squares of the radargram.

#include "app/dataview/childframe.h"
#include "app/shell/commandids.h"
#include "app/export/dxfobject.h"
#include "app/shell/framedocument.h"
#include "app/shell/mainframe.h"
#include "app/markers/markerlistwidget.h"
#include "app/shell/quarvisapp.h"
#include "app/document/quarvisdoc.h"
#include "app/dataview/quarvisview.h"
#include "app/dataview/remotesliderdialogbar.h"
#include "app/dataview/slidetoolbar.h"
#include "app/shell/splashwnd.h"

#include "model/appsettings.h"
#include "model/radarprofile.h"
#include "model/radarprofileset.h"
#include "platform/core/settings.h"
#include "platform/gui/paletteeditdlg.h"
#include "platform/gui/windowplacement.h"
#include "views/radargramrenderer.h"

#include "../../model/projectfixtures.h"
#include "testsupport.h"

#include <QAction>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QHelpEvent>
#include <QIcon>
#include <QLabel>
#include <QMdiArea>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QTest>
#include <QToolButton>
#include <QToolTip>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kSamples = 64;

std::string Baseline(int version, const std::vector<std::string>& names)
{
    std::string text = "VERSION:" + std::to_string(version) + "\r\n";
    if (version == 3)
        text += "CHANNELS:2\r\n";
    text += "NUMBER_OF_BASELINES:1\r\nBASELINE:1\r\nSTART_X:0.000\r\nSTART_Y: 0.000\r\nSTOP_X:10.000\r\n"
            "STOP_Y:0.000\r\nNUMBER_OF_PROFILES:" +
            std::to_string(names.size()) + "\r\n";
    int dist = 1;
    for (const std::string& name : names)
        text += name + "\r\nX_LENGTH:0.000\r\nX_ANGLE:270.000\r\nX_DIST2BASE:" + std::to_string(dist++) + ".000\r\n";
    return text;
}

void WriteLine(const std::string& dir, const std::string& name, int traces, int seed, const std::string& markers = "")
{
    projectfixtures::WriteLine(dir, name, traces, kSamples, seed, markers);
}

// Two lines recorded on two channels; the first channel's profiles carry markers.
std::string WritePairs(const std::string& dir)
{
    WriteLine(dir, "LINE01_1", 1500, 1, "40\t10\t0\tPipe\r\n");
    WriteLine(dir, "LINE01_2", 1500, 20001);
    WriteLine(dir, "LINE02_1", 1500, 7001, "100\t20\t2\tRock\r\n");
    WriteLine(dir, "LINE02_2", 1500, 30001);
    return testsupport::WriteFile(dir + "/Pairs.qvx", Baseline(3, {"LINE01", "LINE02"}));
}

// One channel, two lines of `traces` traces; a marker on the first.
std::string WriteSingle(const std::string& dir, int traces = 1500)
{
    WriteLine(dir, "LINE01", traces, 1, "40\t10\t0\tPipe\r\n");
    WriteLine(dir, "LINE02", traces, 7001);
    return testsupport::WriteFile(dir + "/Site.qvx", Baseline(1, {"LINE01", "LINE02"}));
}

QImage IconImage(const QIcon& icon)
{
    return icon.pixmap(QSize(16, 15)).toImage().convertToFormat(QImage::Format_ARGB32);
}

QImage IconImage(const char* resource)
{
    return IconImage(QIcon(QString::fromUtf8(resource)));
}

// A main frame with the project open in its data view.
class ControlsTest : public testing::Test {
protected:
    void SetUp() override
    {
        CSplashWnd::EnableSplashScreen(false);
        frame = std::make_unique<CMainFrame>(settings);
        ASSERT_TRUE(frame->LoadFrame());
    }
    void TearDown() override
    {
        platform::SetPaletteEditorResponder({});
        if (frame)
            frame->SetActiveDocument(nullptr);
    }

    void Open(const std::string& path)
    {
        // The project open before goes first, as File > Open closes it.
        if (doc)
            frame->SetActiveDocument(nullptr);
        doc = std::make_unique<FrameDocument>(settings, *frame);
        ASSERT_EQ(1, doc->OnOpenDocument(path));
        frame->SetActiveDocument(doc.get());
        child = frame->GetChildFrame();
        ASSERT_NE(nullptr, child);
        view = child->GetView();
        toolbar = child->GetToolBar();
        view->resize(800, 500);
        view->OnUpdate();
    }

    // Pixel of strip `row` at data column x and strip row y, as the screen shows it.
    QRgb At(const QImage& picture, int row, int x, int y)
    {
        const DataViewTransform v = view->BuildState(view->size()).view;
        return picture.pixel(v.marginX + x, v.marginY + row * v.StripHeight() + y);
    }

    // The colour the palette gives the sample a displayed profile holds at display
    // trace t (forward profiles without offset) and sample s.
    QRgb Expected(int row, int t, int s)
    {
        const KRadarProfile* p = doc->GetCurrentSet()->m_matrix.GetProfile(doc->m_nFirstVisibleProfile + row);
        std::vector<short> one(static_cast<std::size_t>(kSamples));
        p->GetTraces16(one.data(), t, 1, true);
        return 0xFF000000u | RadargramRenderer::ColorFromSample16(settings.m_palette, one[static_cast<std::size_t>(s)]);
    }

    std::vector<int> ToolbarIds() const
    {
        std::vector<int> ids;
        for (const QAction* a : toolbar->actions())
            ids.push_back(a->data().toInt());
        return ids;
    }

    AppSettings settings;
    std::unique_ptr<CMainFrame> frame;
    std::unique_ptr<FrameDocument> doc;
    CChildFrame* child = nullptr;
    CQuarvisView* view = nullptr;
    CSlideToolBar* toolbar = nullptr;
};

TEST_F(ControlsTest, ToolbarCarriesItsButtonsTooltipsAndTheContrastSlider)
{
    settings.m_palette.contrast = 12.7f;
    settings.m_strMarkerTypes[0] = "Pipe";
    settings.m_strMarkerTypes[6] = std::string(100, 'x');
    Open(WriteSingle(testsupport::ScratchDir()));

    EXPECT_EQ(ToolbarIds(), (std::vector<int>{32792, 32793, 32794, 32795, 32796, 32811, 32812, 0, 32797, 32820, 0,
                                               1121, 32800}));
    for (const QAction* a : toolbar->actions())
        if (!a->isSeparator() && a->data().toInt() != ID_CONTRAST_SLIDER)
            EXPECT_FALSE(a->icon().isNull()) << a->data().toInt();

    // Marker tools are named after their marker types, at most 79 characters.
    EXPECT_EQ("Pipe", toolbar->OnToolTipText(ID_MARKER_TOOL1));
    EXPECT_EQ("", toolbar->OnToolTipText(ID_MARKER_TOOL2));
    EXPECT_EQ(std::string(79, 'x'), toolbar->OnToolTipText(ID_MARKER_TOOL7));
    EXPECT_EQ("Filter enable\\disable", toolbar->OnToolTipText(ID_TOGGLE_FILTERS));
    EXPECT_EQ("Insert hyperbola", toolbar->OnToolTipText(ID_INSERT_HYPERBOLA));
    // Asked when shown: a name given after the frame was built shows at once.
    settings.m_strMarkerTypes[0] = "Cable";
    QWidget* button = toolbar->widgetForAction(toolbar->GetAction(ID_MARKER_TOOL1));
    QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), button->mapToGlobal(QPoint(2, 2)));
    QCoreApplication::sendEvent(button, &help);
    EXPECT_EQ("Cable", QToolTip::text().toStdString());
    QToolTip::hideText();

    // Range 1 to 80, ticks and pages of 3, the stored contrast truncated.
    const QSlider* slider = toolbar->m_wndSlider;
    ASSERT_NE(nullptr, slider);
    EXPECT_EQ(1, slider->minimum());
    EXPECT_EQ(80, slider->maximum());
    EXPECT_EQ(3, slider->tickInterval());
    EXPECT_EQ(3, slider->pageStep());
    EXPECT_EQ(12, slider->value());
    EXPECT_EQ(12.7f, settings.m_palette.contrast);  // showing it changes nothing
}

// Beside the site map on a screen 1024 pixels wide every control of the toolbar is on it,
// the contrast slider narrowed; on a narrower frame the overflow button opens the rest.
TEST_F(ControlsTest, EveryToolbarControlIsReachableOnANarrowFrame)
{
    Open(WriteSingle(testsupport::ScratchDir()));
    frame->resize(1024, 700);
    frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    const auto settle = [] {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    };
    child->resize(1024 / 2, 600);
    settle();
    const QWidget* sliderPlace = toolbar->m_wndSlider->parentWidget();
    for (QAction* a : toolbar->actions())
        if (!a->isSeparator())
            EXPECT_TRUE(toolbar->widgetForAction(a)->isVisible()) << a->data().toInt();
    EXPECT_GE(sliderPlace->width(), CSlideToolBar::kSliderMinWidth);
    EXPECT_LE(sliderPlace->width(), CSlideToolBar::kSliderWidth);

    child->resize(240, 600);
    settle();
    auto* overflow = toolbar->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
    ASSERT_NE(nullptr, overflow);
    ASSERT_TRUE(overflow->isVisible());
    EXPECT_FALSE(toolbar->m_wndSlider->isVisible());
    overflow->click();  // the toolbar grows over the view, animated
    EXPECT_TRUE(QTest::qWaitFor([this] { return toolbar->m_wndSlider->isVisible(); }, 3000));
    EXPECT_TRUE(toolbar->widgetForAction(toolbar->GetAction(ID_CHANGE_CHANNEL))->isVisible());
}

TEST_F(ControlsTest, ToolButtonsFollowTheViewsToolAndTheHyperbolaMode)
{
    Open(WriteSingle(testsupport::ScratchDir()));
    auto checked = [this] {
        std::vector<int> ids;
        for (const QAction* a : toolbar->actions())
            if (a->isChecked())
                ids.push_back(a->data().toInt());
        return ids;
    };
    EXPECT_TRUE(checked().empty());
    toolbar->GetAction(ID_MARKER_TOOL3)->trigger();
    EXPECT_EQ(3, view->m_nMarkerTool);
    EXPECT_EQ(checked(), (std::vector<int>{ID_MARKER_TOOL3}));
    toolbar->GetAction(ID_MARKER_TOOL3)->trigger();  // the active tool again: none
    EXPECT_EQ(0, view->m_nMarkerTool);
    EXPECT_TRUE(checked().empty());
    view->SetMarkerTool(7);  // from elsewhere: the toolbar follows
    EXPECT_EQ(checked(), (std::vector<int>{ID_MARKER_TOOL7}));

    // The hyperbola tool ends the marker tool; a marker tool ends the overlay.
    settings.m_dVelocity = 80.0;
    toolbar->GetAction(ID_INSERT_HYPERBOLA)->trigger();
    EXPECT_EQ(0, view->m_nMarkerTool);
    EXPECT_TRUE(view->m_bHyperbolaMode);
    ASSERT_NE(nullptr, view->m_pHyperbola);
    EXPECT_EQ(80.0f, view->m_pHyperbola->velocity);
    EXPECT_EQ(checked(), (std::vector<int>{ID_INSERT_HYPERBOLA}));
    toolbar->GetAction(ID_MARKER_TOOL2)->trigger();
    EXPECT_FALSE(view->m_bHyperbolaMode);
    EXPECT_EQ(nullptr, view->m_pHyperbola);
    EXPECT_EQ(checked(), (std::vector<int>{ID_MARKER_TOOL2}));
}

TEST_F(ControlsTest, FilterButtonMenuEntryAndKeyAreOneCommand)
{
    Open(WriteSingle(testsupport::ScratchDir()));
    QAction* button = toolbar->GetAction(ID_TOGGLE_FILTERS);
    QAction* entry = frame->GetAction(ID_TOGGLE_FILTERS);
    ASSERT_TRUE(button->isEnabled());
    EXPECT_FALSE(button->isChecked());
    EXPECT_EQ("&Disable All Filters\tCtrl+F", entry->text().toStdString());

    button->trigger();
    EXPECT_FALSE(view->m_bFiltersEnabled);
    EXPECT_TRUE(button->isChecked());  // pressed while the filters are off
    EXPECT_EQ("&Enable All Filters\tCtrl+F", entry->text().toStdString());
    EXPECT_FALSE(entry->isChecked());

    EXPECT_TRUE(frame->ExecuteCommand(ID_TOGGLE_FILTERS));  // the menu entry or Ctrl+F
    EXPECT_TRUE(view->m_bFiltersEnabled);
    EXPECT_FALSE(button->isChecked());
    EXPECT_EQ("&Disable All Filters\tCtrl+F", entry->text().toStdString());
}

TEST_F(ControlsTest, DraggingTheContrastSliderRedrawsWithTheNewContrast)
{
    Open(WriteSingle(testsupport::ScratchDir()));
    const QImage before = view->RenderPicture();
    EXPECT_EQ(Expected(0, 30, 40), At(before, 0, 30, 40));

    toolbar->m_wndSlider->setValue(40);  // what a drag does at every step
    EXPECT_EQ(40.0f, settings.m_palette.contrast);
    const QImage after = view->RenderPicture();
    EXPECT_EQ(Expected(0, 30, 40), At(after, 0, 30, 40));
    EXPECT_NE(At(before, 0, 30, 40), At(after, 0, 30, 40));
    EXPECT_EQ(Expected(1, 500, 3), At(after, 1, 500, 3));
}

TEST_F(ControlsTest, OneChannelLeavesTheChannelButtonAsItIs)
{
    Open(WriteSingle(testsupport::ScratchDir()));
    QAction* channel = toolbar->GetAction(ID_CHANGE_CHANNEL);
    EXPECT_FALSE(channel->isEnabled());
    EXPECT_EQ(IconImage(":/toolbar/channel.xpm"), IconImage(channel->icon()));
    view->OnChangeChannel();  // nothing to switch to
    EXPECT_EQ(0, doc->GetCurrentSet()->m_matrix.m_nCurChannel);
}

TEST_F(ControlsTest, ChannelButtonSwitchesEverySetWithItsMarkers)
{
    Open(WritePairs(testsupport::ScratchDir()));
    QAction* channel = toolbar->GetAction(ID_CHANGE_CHANNEL);
    ASSERT_TRUE(channel->isEnabled());
    EXPECT_EQ(IconImage(":/toolbar/channel1.xpm"), IconImage(channel->icon()));
    CMarkerList* list = frame->GetMarkerList();
    ASSERT_EQ(2, list->rowCount());
    EXPECT_EQ(" LINE01_1", list->item(0, 0)->text().toStdString());
    SendMessage(frame.get(), UM_SELECT_MARKER, 1, 1);
    doc->m_nCurMarker = 1;
    doc->m_pCurMarker = doc->GetMarkerAt(1);

    channel->trigger();
    const KProfileMatrix& matrix = doc->GetCurrentSet()->m_matrix;
    EXPECT_EQ(1, matrix.m_nCurChannel);
    // The second channel took the first one's markers; the list shows them anew.
    ASSERT_EQ(1u, matrix.GetProfile(0)->m_markerList.m_markers.size());
    EXPECT_EQ("Pipe", matrix.GetProfile(0)->m_markerList.m_markers[0].m_strComment);
    EXPECT_EQ("Rock", matrix.GetProfile(1)->m_markerList.m_markers[0].m_strComment);
    ASSERT_EQ(2, list->rowCount());
    EXPECT_EQ(" LINE01_2", list->item(0, 0)->text().toStdString());
    EXPECT_EQ(" LINE02_2", list->item(1, 0)->text().toStdString());
    EXPECT_EQ(-1, doc->m_nCurMarker);
    EXPECT_EQ(nullptr, doc->m_pCurMarker);
    EXPECT_EQ(IconImage(":/toolbar/channel2.xpm"), IconImage(channel->icon()));
    // The view reads the second channel's profiles now.
    const QImage picture = view->RenderPicture();
    EXPECT_EQ(Expected(0, 100, 5), At(picture, 0, 100, 5));
    EXPECT_EQ(Expected(1, 600, 50), At(picture, 1, 600, 50));
    EXPECT_EQ(doc->GetCurrentSet()->m_matrix.GetProfileAt(1, 0), matrix.GetProfile(0));

    channel->trigger();
    EXPECT_EQ(0, matrix.m_nCurChannel);
    EXPECT_EQ(IconImage(":/toolbar/channel1.xpm"), IconImage(channel->icon()));
    EXPECT_EQ(" LINE01_1", list->item(0, 0)->text().toStdString());
}

std::vector<std::string> Comments(const KRadarProfile& profile)
{
    std::vector<std::string> comments;
    for (const KMarker& m : profile.m_markerList.m_markers)
        comments.push_back(m.m_strComment);
    return comments;
}

const char kOwnMarkersQuestion[] =
    "The other channel has markers of its own. Replace them with the markers of this channel?";

// A line whose second channel holds markers of its own (a marker file written by the
// field unit): switching channel or saving asks before the current channel's markers
// replace them. No keeps each channel's own markers through switches, Save and
// reopening; Yes mirrors them. The answer holds until the project closes. Markers that
// are equal, or none, are mirrored without a question.
TEST_F(ControlsTest, OtherChannelsOwnMarkersAreReplacedOnlyWhenTheUserSaysSo)
{
    struct Case {
        const char* name;
        std::string second;  // marker lines of LINE01_2
        bool saveFirst;      // Save before the first switch
        int answer;          // 0: no question
        std::vector<std::string> kept;  // LINE01_2's markers after switch and Save, and reopened
        std::string secondFile = {};    // LINE01_2's marker file instead, which stays as it is
    };
    const std::string own = "300\t30\t1\tOwn\r\n";
    const Case cases[] = {
        {"own markers, No", own, false, platform::IDNO, {"Own"}},
        {"own markers, Yes", own, false, platform::IDYES, {"Pipe"}},
        {"own markers, saved first, No", own, true, platform::IDNO, {"Own"}},
        {"own markers, saved first, Yes", own, true, platform::IDYES, {"Pipe"}},
        {"equal markers", "40\t10\t0\tPipe\r\n", false, 0, {"Pipe"}},
        {"no markers", "", false, 0, {"Pipe"}},
        // Markers this program cannot read are none the user has seen: no question, and
        // the file is not replaced.
        {"unreadable markers", "", false, 0, {}, "HEADER VERSION:102\r\n300\t30\t1\tNewer\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string dir = testsupport::ScratchDir();
        WriteLine(dir, "LINE01_1", 1500, 1, "40\t10\t0\tPipe\r\n");
        WriteLine(dir, "LINE01_2", 1500, 20001, c.second);
        WriteLine(dir, "LINE02_1", 1500, 7001, "100\t20\t2\tRock\r\n");
        WriteLine(dir, "LINE02_2", 1500, 30001);
        if (!c.secondFile.empty())
            testsupport::WriteFile(dir + "/LINE01_2.MRK", c.secondFile);
        const std::string path = testsupport::WriteFile(dir + "/Pairs.qvx", Baseline(3, {"LINE01", "LINE02"}));
        Open(path);
        QAction* channel = toolbar->GetAction(ID_CHANGE_CHANNEL);
        const KProfileMatrix& matrix = doc->GetCurrentSet()->m_matrix;
        testsupport::ResetBoxes();
        if (c.answer != 0)
            testsupport::QueueAnswer(c.answer);
        if (c.saveFirst)
            ASSERT_EQ(1, doc->DoFileSave());
        channel->trigger();
        ASSERT_EQ(1, matrix.m_nCurChannel);
        if (!c.saveFirst)
            ASSERT_EQ(1, doc->DoFileSave());
        // Switched back and saved again: the answer holds.
        channel->trigger();
        channel->trigger();
        ASSERT_EQ(1, doc->DoFileSave());

        std::vector<testsupport::RecordedBox> boxes = testsupport::Boxes();
        ASSERT_EQ(c.answer != 0 ? 1u : 0u, boxes.size());
        if (c.answer != 0) {
            EXPECT_EQ(kOwnMarkersQuestion, boxes[0].text);
            EXPECT_EQ(platform::MB_YESNO | platform::MB_ICONQUESTION | platform::MB_DEFBUTTON2, boxes[0].flags);
        }
        EXPECT_EQ(c.kept, Comments(*matrix.GetProfileAt(1, 0)));
        EXPECT_EQ(std::vector<std::string>{"Pipe"}, Comments(*matrix.GetProfileAt(0, 0)));
        // No mirrors nothing: the second line's second channel keeps its own (none).
        EXPECT_EQ(c.answer == platform::IDNO ? std::vector<std::string>{} : std::vector<std::string>{"Rock"},
                  Comments(*matrix.GetProfileAt(1, 1)));

        if (!c.secondFile.empty())
            EXPECT_EQ(c.secondFile, testsupport::ReadFile(dir + "/LINE01_2.MRK"));

        // Reopened: the files hold what the channels held; the question comes again once.
        Open(path);
        const KProfileMatrix& reopened = doc->GetCurrentSet()->m_matrix;
        EXPECT_EQ(c.kept, Comments(*reopened.GetProfileAt(1, 0)));
        testsupport::ResetBoxes();
        testsupport::QueueAnswer(platform::IDNO);
        toolbar->GetAction(ID_CHANGE_CHANNEL)->trigger();
        EXPECT_EQ(c.answer == platform::IDNO ? 1u : 0u, testsupport::Boxes().size());
    }
}

// After a switch the status pane names the new channel's profile at once.
TEST_F(ControlsTest, StatusPaneFollowsTheChannelAtOnce)
{
    Open(WritePairs(testsupport::ScratchDir()));
    frame->GetMdiClient()->setActiveSubWindow(child);
    const QLabel* pane = frame->GetPane(ID_INDICATOR_DATA);
    EXPECT_EQ("Profile: LINE01_1.RD3 (16 bits)", pane->text().toStdString());
    toolbar->GetAction(ID_CHANGE_CHANNEL)->trigger();
    EXPECT_EQ("Profile: LINE01_2.RD3 (16 bits)", pane->text().toStdString());
    toolbar->GetAction(ID_CHANGE_CHANNEL)->trigger();
    EXPECT_EQ("Profile: LINE01_1.RD3 (16 bits)", pane->text().toStdString());
}

TEST_F(ControlsTest, SliderBarModesRangesCaptionsAndWhatTheyEdit)
{
    Open(WriteSingle(testsupport::ScratchDir()));
    CRemoteSliderDialogBar* bar = frame->GetSliderBar();
    ASSERT_NE(nullptr, bar);
    EXPECT_TRUE(bar->isHidden());
    EXPECT_TRUE(bar->isFloating());
    EXPECT_EQ("CONTRAST", bar->windowTitle().toStdString());
    QSlider* slider = bar->GetSlider();

    view->OnInsertHyperbola();
    HyperbolaInfo* record = view->m_pHyperbola.get();
    ASSERT_NE(nullptr, record);
    struct Case {
        int value, mode;
        const char* caption;
        int lo, hi, position;
    };
    const Case cases[] = {
        {100, 1, "VELOCITY", 10, 300, 100},
        {3, 2, "RADIUS", 0, 100, 30},
        {45, 3, "ANGLE", 0, 90, 45},
        {0x10000 + 60, 1, "VELOCITY", 10, 300, 60},  // only the low 16 bits count
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        platform::SendMessage(frame.get(), UM_SHOW_SLIDER_BAR, static_cast<platform::WPARAM>(c.value), c.mode);
        EXPECT_FALSE(bar->isHidden());
        EXPECT_EQ(c.mode, bar->m_nMode);
        EXPECT_EQ(c.caption, bar->windowTitle().toStdString());
        EXPECT_EQ(c.lo, slider->minimum());
        EXPECT_EQ(c.hi, slider->maximum());
        EXPECT_EQ(c.position, slider->value());
        EXPECT_EQ(10, slider->tickInterval());
    }
    EXPECT_EQ(100.0f, record->velocity);  // showing the bar changes nothing

    platform::SendMessage(frame.get(), UM_SHOW_SLIDER_BAR, 100, 1);
    slider->setValue(150);
    EXPECT_EQ(150.0f, record->velocity);
    platform::SendMessage(frame.get(), UM_SHOW_SLIDER_BAR, 3, 2);
    slider->setValue(25);
    EXPECT_EQ(2.5f, record->radius);
    platform::SendMessage(frame.get(), UM_SHOW_SLIDER_BAR, 45, 3);
    slider->setValue(80);
    EXPECT_EQ(80.0f, record->angle);
    EXPECT_EQ(1.0f, settings.m_palette.contrast);

    // Hidden by the view, or by closing its floating frame: the view leaves its slider edit.
    view->m_nSliderMode = 3;
    platform::SendMessage(frame.get(), UM_SHOW_SLIDER_BAR, 0, 0);
    EXPECT_TRUE(bar->isHidden());
    EXPECT_EQ("", bar->windowTitle().toStdString());
    EXPECT_EQ(0, view->m_nSliderMode);
    platform::SendMessage(frame.get(), UM_SHOW_SLIDER_BAR, 100, 1);
    view->m_nSliderMode = 1;
    bar->close();
    EXPECT_TRUE(bar->isHidden());
    EXPECT_EQ(0, view->m_nSliderMode);

    // Leaving the overlay hides the bar.
    platform::SendMessage(frame.get(), UM_SHOW_SLIDER_BAR, 100, 1);
    view->OnInsertHyperbola();
    EXPECT_TRUE(bar->isHidden());
}

TEST_F(ControlsTest, SliderBarSetsTheContrastWhenNoDataViewIsOpen)
{
    settings.m_palette.contrast = 12.7f;
    CRemoteSliderDialogBar* bar = frame->GetSliderBar();
    // The contrast range: 1 to v, ticks and pages of v / 25, at the contrast.
    bar->SetObjectMode(0);
    bar->SetRange(250);
    EXPECT_EQ(1, bar->GetSlider()->minimum());
    EXPECT_EQ(250, bar->GetSlider()->maximum());
    EXPECT_EQ(12, bar->GetSlider()->value());
    EXPECT_EQ(10, bar->GetSlider()->tickInterval());
    EXPECT_EQ(10, bar->GetSlider()->pageStep());
    EXPECT_EQ(12.7f, settings.m_palette.contrast);

    platform::SendMessage(frame.get(), UM_SHOW_SLIDER_BAR, 100, 1);
    bar->GetSlider()->setValue(120);
    EXPECT_EQ(120.0f, settings.m_palette.contrast);
}

TEST_F(ControlsTest, AMarkerSelectedInTheListIsOutlinedInTheRadargram)
{
    Open(WriteSingle(testsupport::ScratchDir()));
    // The marker at trace 40, sample 10 of the first strip; the square's left edge.
    const QImage unselected = view->RenderPicture();
    const DataViewTransform v = view->BuildState(view->size()).view;
    const QPoint marker(v.marginX + 40, v.marginY + 10);
    EXPECT_NE(qRgb(0, 0, 0), unselected.pixel(marker + QPoint(-12, 5)));

    SendMessage(frame.get(), UM_SELECT_MARKER, 0, 1);
    ASSERT_EQ(1, platform::SendMessage(frame.get(), UM_IS_MARKER_SELECTED, 0, 1));
    const QImage selected = view->RenderPicture();
    for (const QPoint& edge : {QPoint(-12, 5), QPoint(12, -7), QPoint(3, -12), QPoint(-4, 12)})
        EXPECT_EQ(qRgb(0, 0, 0), selected.pixel(marker + edge)) << edge.x() << "," << edge.y();
    EXPECT_EQ(unselected.pixel(marker + QPoint(-20, 5)), selected.pixel(marker + QPoint(-20, 5)));

    SendMessage(frame.get(), UM_SELECT_MARKER, static_cast<platform::WPARAM>(-1), 1);
    EXPECT_EQ(unselected, view->RenderPicture());
}

TEST_F(ControlsTest, ADataAreaWiderThan4000PixelsShowsDataInEveryStrip)
{
    Open(WriteSingle(testsupport::ScratchDir(), 5000));
    view->resize(4200 + 120, 400);
    view->OnUpdate();
    const QImage picture = view->RenderPicture();
    ASSERT_EQ(4200, view->BuildState(view->size()).view.width);
    for (const int x : {0, 3999, 4000, 4199}) {
        EXPECT_EQ(Expected(0, x, 7), At(picture, 0, x, 7)) << x;
        EXPECT_EQ(Expected(1, x, 60), At(picture, 1, x, 60)) << x;
    }
}

TEST_F(ControlsTest, WheelAndBarEndsAreClampedLikeEveryScroll)
{
    Open(WriteSingle(testsupport::ScratchDir()));
    const DataViewTransform v = view->BuildState(view->size()).view;
    ASSERT_EQ(680, v.width);
    view->OnMouseWheel(1000000);
    EXPECT_EQ(1500 - 680, doc->m_nFirstVisibleTrace);
    view->OnMouseWheel(-1000000);
    EXPECT_EQ(0, doc->m_nFirstVisibleTrace);
    // The bar's ends move half a page, as the page keys do.
    view->OnHScroll(CQuarvisView::SB_BOTTOM);
    EXPECT_EQ(340, doc->m_nFirstVisibleTrace);
    view->OnHScroll(CQuarvisView::SB_BOTTOM);
    EXPECT_EQ(680, doc->m_nFirstVisibleTrace);
    view->OnHScroll(CQuarvisView::SB_BOTTOM);
    EXPECT_EQ(1500 - 680, doc->m_nFirstVisibleTrace);
    view->OnHScroll(CQuarvisView::SB_TOP);
    EXPECT_EQ(1500 - 680 - 340, doc->m_nFirstVisibleTrace);
    // Vertically by half the data height (strips of 50 of the 64 samples), clamped.
    view->resize(800, 200);
    view->OnUpdate();
    view->OnVScroll(CQuarvisView::SB_BOTTOM);
    EXPECT_EQ(14, doc->m_nFirstVisibleSample);
    view->OnVScroll(CQuarvisView::SB_TOP);
    EXPECT_EQ(0, doc->m_nFirstVisibleSample);
}

TEST_F(ControlsTest, MoreRowsThanTenAreSizedByTheirCount)
{
    const std::string dir = testsupport::ScratchDir();
    std::vector<std::string> names;
    for (int i = 1; i <= 12; ++i) {
        names.push_back("L" + std::to_string(i));
        WriteLine(dir, names.back(), 900, i * 100);
    }
    settings.m_nMaxProfile = 12;  // more than the Options sheet allows
    Open(testsupport::WriteFile(dir + "/Many.qvx", Baseline(1, names)));
    view->resize(800, 12 * kSamples + 100);
    view->OnUpdate();
    ASSERT_EQ(12, doc->GetVisibleProfileCount());
    const QImage picture = view->RenderPicture();
    EXPECT_EQ(12u, view->m_rcGuides.size());
    EXPECT_EQ(Expected(11, 5, 3), At(picture, 11, 5, 3));
}

TEST_F(ControlsTest, TheFramesPlaceIsKeptAndFittedIntoTheWindowArea)
{
    // The window area has its size once the main window is on the screen.
    frame->setGeometry(0, 0, 1024, 700);
    frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    platform::Settings().WriteInt(AppSettings::kMapVisible, 0);  // no site map tiled beside it
    const std::string dir = testsupport::ScratchDir();
    platform::WindowPlacement stored;
    stored.normalPosition = QRect(20, 30, 500, 350);
    platform::Settings().WriteBinary(AppSettings::kDataView, stored.ToBytes());
    Open(WriteSingle(dir));
    EXPECT_EQ(QRect(20, 30, 500, 350), child->geometry());

    // Closing the frame keeps its place and whether the site map was shown.
    child->setGeometry(40, 50, 420, 300);
    doc->m_bMapVisible = 0;
    view->OnDestroy();
    platform::WindowPlacement kept;
    std::string bytes;
    ASSERT_TRUE(platform::Settings().GetBinary(AppSettings::kDataView, bytes));
    ASSERT_TRUE(kept.FromBytes(bytes));
    EXPECT_EQ(QRect(40, 50, 420, 300), kept.normalPosition);
    EXPECT_EQ(0, platform::Settings().GetInt(AppSettings::kMapVisible, 1));
    frame->SetActiveDocument(nullptr);

    // A place from a larger screen comes inside the window area, whole; left so, the frame
    // keeps the place it was given for a larger screen again.
    const QRect room = frame->GetMdiClient()->viewport()->rect();
    for (const QRect& large : {QRect(30000, 30, 500, 350), QRect(room.width() - 100, 20, room.width() + 400, 300)}) {
        stored.normalPosition = large;
        platform::Settings().WriteBinary(AppSettings::kDataView, stored.ToBytes());
        Open(WriteSingle(testsupport::ScratchDir()));
        EXPECT_TRUE(room.contains(child->geometry()));
        EXPECT_EQ(child->geometry(), platform::WindowPlacement::FitInto(large, room));
        view->OnDestroy();
        ASSERT_TRUE(platform::Settings().GetBinary(AppSettings::kDataView, bytes));
        ASSERT_TRUE(kept.FromBytes(bytes));
        EXPECT_EQ(large, kept.normalPosition);
        frame->SetActiveDocument(nullptr);
    }
}

// Through the program: Change Palette, and the place written when the project closes.
class ProgramControlsTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(app.InitInstance());
        if (auto* splash = app.GetMainWnd()->findChild<CSplashWnd*>())
            splash->HideSplashScreen();
    }
    void TearDown() override { platform::SetPaletteEditorResponder({}); }
    CQuarvisApp app;
};

TEST_F(ProgramControlsTest, ChangePaletteRedrawsWithWhatTheEditorLeaves)
{
    CMainFrame* frame = app.GetMainWnd();
    ASSERT_NE(nullptr, app.OpenDocumentFile(WriteSingle(testsupport::ScratchDir())));
    QAction* entry = frame->GetAction(ID_CHANGE_PALETTE);
    ASSERT_TRUE(entry->isEnabled());
    EXPECT_EQ(QList<QKeySequence>{QKeySequence(QStringLiteral("P"))}, frame->GetAccelerators(ID_CHANGE_PALETTE));
    CQuarvisView* view = frame->GetDataView();
    view->resize(800, 500);
    const PaletteData before = app.m_settings.m_palette;

    int shown = 0;
    platform::SetPaletteEditorResponder([&](platform::CPaletteEditDlg& dlg) {
        ++shown;
        dlg.PresetButton(platform::CPaletteEditDlg::kBlueWhiteRed)->click();
        dlg.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
    });
    entry->trigger();
    EXPECT_EQ(1, shown);
    EXPECT_TRUE(app.m_settings.m_palette == before);

    platform::SetPaletteEditorResponder([&](platform::CPaletteEditDlg& dlg) {
        dlg.PresetButton(platform::CPaletteEditDlg::kBlueWhiteRed)->click();
        dlg.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    entry->trigger();
    EXPECT_TRUE(app.m_settings.m_palette ==
                platform::CPaletteEditDlg::PresetPalette(platform::CPaletteEditDlg::kBlueWhiteRed));
    // The data view shows the bipolar palette: the zero colour is white.
    const QImage picture = view->RenderPicture();
    const DataViewTransform v = view->BuildState(view->size()).view;
    const KRadarProfile* p = app.GetActiveDocument()->GetCurrentSet()->m_matrix.GetProfile(0);
    std::vector<short> one(static_cast<std::size_t>(kSamples));
    p->GetTraces16(one.data(), 30, 1, true);
    EXPECT_EQ(0xFF000000u | RadargramRenderer::ColorFromSample16(app.m_settings.m_palette, one[40]),
              picture.pixel(v.marginX + 30, v.marginY + 40));
    EXPECT_EQ(0xFFFFFFu, app.m_settings.m_palette.colors[32]);
}

// The contrast slider shows the contrast in effect at once, however it was set: 41 on the
// slider, then 2.00 in the palette editor puts it at 2 while 2.00 stays in effect; a
// contrast the editor leaves as it was leaves the slider where it was.
TEST_F(ProgramControlsTest, TheContrastSliderFollowsTheContrastSetInThePaletteEditor)
{
    CMainFrame* frame = app.GetMainWnd();
    ASSERT_NE(nullptr, app.OpenDocumentFile(WriteSingle(testsupport::ScratchDir())));
    QSlider* slider = frame->GetChildFrame()->GetToolBar()->m_wndSlider;
    ASSERT_NE(nullptr, slider);
    slider->setValue(41);
    ASSERT_EQ(41.0f, app.m_settings.m_palette.contrast);

    const auto setContrast = [&](double contrast, QDialogButtonBox::StandardButton answer) {
        platform::SetPaletteEditorResponder([=](platform::CPaletteEditDlg& dlg) {
            dlg.ContrastEdit()->setValue(contrast);
            dlg.findChild<QDialogButtonBox*>()->button(answer)->click();
        });
        frame->GetAction(ID_CHANGE_PALETTE)->trigger();
    };
    setContrast(2.0, QDialogButtonBox::Ok);
    EXPECT_EQ(2.0f, app.m_settings.m_palette.contrast);
    EXPECT_EQ(2, slider->value());
    setContrast(12.75, QDialogButtonBox::Ok);
    EXPECT_EQ(12.75f, app.m_settings.m_palette.contrast);  // showing it changes nothing
    EXPECT_EQ(12, slider->value());
    setContrast(30.0, QDialogButtonBox::Cancel);
    EXPECT_EQ(12.75f, app.m_settings.m_palette.contrast);
    EXPECT_EQ(12, slider->value());
    // The slider still sets the contrast.
    slider->setValue(20);
    EXPECT_EQ(20.0f, app.m_settings.m_palette.contrast);
}

TEST_F(ProgramControlsTest, ClosingTheProjectKeepsTheDataViewsPlace)
{
    ASSERT_NE(nullptr, app.OpenDocumentFile(WriteSingle(testsupport::ScratchDir())));
    app.GetMainWnd()->GetChildFrame()->setGeometry(15, 25, 450, 320);
    app.ExitInstance();
    std::string bytes;
    ASSERT_TRUE(platform::Settings().GetBinary(AppSettings::kDataView, bytes));
    platform::WindowPlacement kept;
    ASSERT_TRUE(kept.FromBytes(bytes));
    EXPECT_EQ(QRect(15, 25, 450, 320), kept.normalPosition);
}

}  // namespace
