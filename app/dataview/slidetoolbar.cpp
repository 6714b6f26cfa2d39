/*
 * Builds the data view's toolbar and keeps it in step with the settings. Buttons are kept by
 * command id in m_actions, and a contrast slider sits in a widget action. LoadToolBar has to run
 * first: until then GetAction returns null and SetChannelImage and ShowContrast do nothing.
 * ShowContrast moves the slider to the stored contrast, with m_bSettingSlider set so that only
 * user moves reach OnHScroll, which stores the contrast and redraws every view. Each tooltip is
 * built by OnToolTipText at the moment it is shown.
 */
#include "app/dataview/slidetoolbar.h"

#include "app/shell/commandids.h"
#include "app/shell/commandprompts.h"
#include "app/document/quarvisdoc.h"
#include "model/appsettings.h"
#include "platform/core/filetext.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QIcon>
#include <QSlider>
#include <QToolButton>
#include <QToolTip>

#include <cmath>

namespace {

constexpr int kMaxTooltip = 79;

// The position the slider shows for a contrast: truncated, inside the slider's range.
int SliderPosition(float contrast)
{
    // A contrast of 95.5 gives 80, 12.9 gives 12, and anything under 1 after validation gives 1.
    const float c = PaletteData::ValidContrast(contrast);
    if (c >= static_cast<float>(CSlideToolBar::kContrastMax))
        return CSlideToolBar::kContrastMax;
    return std::max(CSlideToolBar::kContrastMin, static_cast<int>(c));
}

}  // namespace

const std::array<int, 7>& CSlideToolBar::MarkerToolIds()
{
    static const std::array<int, 7> ids = {ID_MARKER_TOOL1, ID_MARKER_TOOL2, ID_MARKER_TOOL3, ID_MARKER_TOOL4,
                                           ID_MARKER_TOOL5, ID_MARKER_TOOL6, ID_MARKER_TOOL7};
    return ids;
}

CSlideToolBar::CSlideToolBar(CQuarvisDoc& doc, QWidget* parent) : QToolBar(parent), m_pDoc(&doc)
{
    setObjectName(QStringLiteral("toolbar146"));
    setWindowTitle(QStringLiteral("Data view"));
    setIconSize(QSize(16, 15));
}

QAction* CSlideToolBar::AddButton(int id, const char* image)
{
    // The command id rides on the action's data, and eventFilter reads it back from the button to
    // build the tooltip.
    auto* action = addAction(QIcon(QString::fromUtf8(image)), QString());
    action->setData(id);
    action->setStatusTip(CommandStatusText(id));
    m_actions[id] = action;
    // The filter goes on the button widget so that its tooltip events reach eventFilter.
    if (QWidget* button = widgetForAction(action))
        button->installEventFilter(this);
    return action;
}

bool CSlideToolBar::LoadToolBar()
{
    int k = 1;
    for (const int id : MarkerToolIds()) {
        // Images are numbered from 1 in the order of MarkerToolIds: the first tool gets
        // marker1.xpm and the seventh gets marker7.xpm.
        const QByteArray image = QStringLiteral(":/toolbar/marker%1.xpm").arg(k++).toUtf8();
        AddButton(id, image.constData())->setCheckable(true);
    }
    addSeparator();
    AddButton(ID_TOGGLE_FILTERS, ":/toolbar/filters.xpm")->setCheckable(true);
    AddButton(ID_INSERT_HYPERBOLA, ":/toolbar/hyperbola.xpm")->setCheckable(true);
    addSeparator();
    AddButton(ID_CHANGE_CHANNEL, ":/toolbar/channel.xpm");
    // The text is set only once, here. A later rename of a marker type reaches the tooltip through
    // eventFilter but leaves this text as it was.
    for (const auto& [id, action] : m_actions)
        action->setText(QString::fromStdString(OnToolTipText(id)));

    // The contrast slider sits where button 32800 would be, 240 pixels wide less 2 on
    // every side; on a narrow frame it gives up width before it goes into the overflow.
    auto* holder = new QWidget(this);
    // Because it expands between 100 and 240 pixels, the holder gives up width first when the
    // toolbar runs short of room.
    holder->setMinimumWidth(kSliderMinWidth);
    holder->setMaximumWidth(kSliderWidth);
    holder->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* layout = new QHBoxLayout(holder);
    layout->setContentsMargins(2, 2, 2, 2);
    m_wndSlider = new QSlider(Qt::Horizontal, holder);
    m_wndSlider->setObjectName(QStringLiteral("contrastSlider"));
    layout->addWidget(m_wndSlider);
    holder->setMinimumHeight(26);
    holder->setStatusTip(CommandStatusText(ID_CONTRAST_SLIDER));
    m_wndSlider->setStatusTip(CommandStatusText(ID_CONTRAST_SLIDER));
    m_wndSlider->setRange(kContrastMin, kContrastMax);
    m_wndSlider->setTickPosition(QSlider::TicksBelow);
    m_wndSlider->setTickInterval(kContrastStep);
    m_wndSlider->setPageStep(kContrastStep);
    m_wndSlider->setSingleStep(1);
    m_wndSlider->setToolTip(QString::fromStdString(OnToolTipText(ID_CONTRAST_SLIDER)));
    // This runs before valueChanged is connected, so the first position never writes the contrast
    // back.
    ShowContrast();
    QAction* sliderAction = addWidget(holder);
    sliderAction->setData(ID_CONTRAST_SLIDER);
    m_actions[ID_CONTRAST_SLIDER] = sliderAction;
    connect(m_wndSlider, &QSlider::valueChanged, this, [this] {
        if (!m_bSettingSlider)
            OnHScroll();
    });
    return true;
}

QAction* CSlideToolBar::GetAction(int id) const
{
    const auto it = m_actions.find(id);
    return it == m_actions.end() ? nullptr : it->second;
}

void CSlideToolBar::SetChannelImage(int channel)
{
    QAction* action = GetAction(ID_CHANGE_CHANNEL);
    if (!action)
        return;
    // Channel 0 shows the first image, and every other value shows the second.
    action->setIcon(QIcon(channel == 0 ? QStringLiteral(":/toolbar/channel1.xpm") : QStringLiteral(":/toolbar/channel2.xpm")));
    update();
}

std::string CSlideToolBar::OnToolTipText(int id) const
{
    const auto& tools = MarkerToolIds();
    for (std::size_t k = 0; k < tools.size(); ++k)
        if (tools[k] == id) {
            // The tool's position k in MarkerToolIds, 0 to 6, selects the entry of
            // m_strMarkerTypes.
            const QString name = platform::DecodeText(m_pDoc->GetSettings().m_strMarkerTypes[k]).left(kMaxTooltip);
            return name.toStdString();
        }
    return CommandToolTip(id).toStdString();
}

void CSlideToolBar::ShowContrast()
{
    if (!m_wndSlider)
        return;
    m_bSettingSlider = true;
    m_wndSlider->setValue(SliderPosition(m_pDoc->GetSettings().m_palette.contrast));
    m_bSettingSlider = false;
}

void CSlideToolBar::OnHScroll()
{
    // The slider's integer is stored as it is, without ValidContrast, and the range 1..80 bounds
    // it.
    m_pDoc->GetSettings().m_palette.contrast = static_cast<float>(m_wndSlider->value());
    m_pDoc->UpdateAllViews();
}

// Tooltips are asked for when they are shown, so renamed marker types show at once.
bool CSlideToolBar::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        if (auto* button = qobject_cast<QToolButton*>(watched); button && button->defaultAction()) {
            const std::string text = OnToolTipText(button->defaultAction()->data().toInt());
            // An empty text hides any tooltip already shown and still marks the event handled, so
            // a marker type without a name shows no tooltip at all.
            if (text.empty())
                QToolTip::hideText();
            else
                QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), QString::fromStdString(text), button);
            return true;
        }
    }
    return QToolBar::eventFilter(watched, event);
}
