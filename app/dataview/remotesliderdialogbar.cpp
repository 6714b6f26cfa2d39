/*
 * A floating bar with one slider and a value label that edits either a hyperbola record held by
 * the data view or the palette's contrast. Create builds the widgets and binds the owner;
 * SetObjectMode picks the mode, then SetRange sets the range and position for it. While SetRange
 * runs, m_bSettingRange keeps its own moves from writing back; user moves reach OnHScroll, which
 * writes into the view's record, or into the contrast when there is no view. A hide made by the
 * program sends UM_SLIDER_BAR_HIDDEN to the widgets under the owner window.
 */
#include "app/dataview/remotesliderdialogbar.h"

#include "app/dataview/sliderbarowner.h"
#include "app/dataview/sliderbarview.h"
#include "app/document/quarvisdoc.h"
#include "model/appsettings.h"
#include "platform/core/messagetarget.h"
#include "views/hyperbolainfo.h"

#include <QHideEvent>
#include <QLabel>
#include <QSlider>

#include <cmath>

namespace {

// The bar's client: 196 x 31 dialog units, the slider at (90, 5) to (280, 45) pixels.
constexpr int kClientWidth = 290;
constexpr int kClientHeight = 50;
const QRect kSliderRect(90, 5, 190, 40);

}  // namespace

CRemoteSliderDialogBar::CRemoteSliderDialogBar(QWidget* parent) : platform::FloatingBar(parent) {}

CRemoteSliderDialogBar::~CRemoteSliderDialogBar() = default;

bool CRemoteSliderDialogBar::Create(CSliderBarOwner* parent, unsigned, unsigned id, int)
{
    // The bar is reparented only when the owner's window differs. A null owner leaves the parent
    // as given and m_pMainFrame null, and with that OnHScroll and hideEvent return at once.
    if (parent && parentWidget() != parent->GetOwnerWindow())
        setParent(parent->GetOwnerWindow());
    m_pMainFrame = parent;
    setObjectName(QStringLiteral("sliderBar%1").arg(id));
    setWindowTitle(QStringLiteral("CONTRAST"));

    auto* client = new QWidget(this);
    client->setFixedSize(kClientWidth, kClientHeight);
    m_wndValue = new QLabel(client);
    m_wndValue->setGeometry(5, 5, kSliderRect.left() - 10, kSliderRect.height());
    m_wndValue->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_wndSlider = new QSlider(Qt::Horizontal, client);
    m_wndSlider->setObjectName(QStringLiteral("slider"));
    m_wndSlider->setGeometry(kSliderRect);
    m_wndSlider->setTickPosition(QSlider::TicksBothSides);
    m_wndSlider->setRange(0, 100);
    setWidget(client);
    // Every value change refreshes the label, but only changes not made by SetRange go on to
    // OnHScroll, so setting a range never writes into the record or the contrast.
    connect(m_wndSlider, &QSlider::valueChanged, this, [this] {
        ShowValue();
        if (!m_bSettingRange)
            OnHScroll();
    });
    ShowValue();
    return true;
}

void CRemoteSliderDialogBar::SetObjectMode(int mode)
{
    m_nMode = mode;
    switch (mode) {
    case kVelocity: setWindowTitle(QStringLiteral("VELOCITY")); break;
    case kRadius: setWindowTitle(QStringLiteral("RADIUS")); break;
    case kAngle: setWindowTitle(QStringLiteral("ANGLE")); break;
    default: setWindowTitle(QString()); break;
    }
}

void CRemoteSliderDialogBar::SetRange(int value)
{
    const int v = value & 0xFFFF;
    m_bSettingRange = true;
    switch (m_nMode) {
    case kVelocity:
        m_wndSlider->setRange(10, 300);
        m_wndSlider->setValue(v);
        m_wndSlider->setTickInterval(10);
        break;
    case kRadius:
        m_wndSlider->setRange(0, 100);
        // The slider holds tenths of the radius: a value of 3 puts it at 30, and ShowValue and
        // OnHScroll divide by 10 to get 3.0 back.
        m_wndSlider->setValue(v * 10);
        m_wndSlider->setTickInterval(10);
        break;
    case kAngle:
        m_wndSlider->setRange(0, 90);
        m_wndSlider->setValue(v);
        m_wndSlider->setTickInterval(10);
        break;
    default: {
        if (m_wndSlider->value() >= v)
            m_wndSlider->setValue(v - 1);
        m_wndSlider->setRange(1, v);
        // Without an owner the contrast is taken as 1. The validated contrast is truncated and
        // capped at 65535, then setValue clamps it into 1..v, so a contrast of 40.7 on a 1..100
        // range sits at 40.
        const float contrast = m_pMainFrame ? m_pMainFrame->GetSettings().m_palette.contrast : 1.0f;
        const float c = PaletteData::ValidContrast(contrast);
        m_wndSlider->setValue(c >= 65535.0f ? 65535 : static_cast<int>(c));
        m_wndSlider->setTickInterval(v / 25);
        m_wndSlider->setPageStep(v / 25);
        break;
    }
    }
    m_bSettingRange = false;
    ShowValue();
}

void CRemoteSliderDialogBar::OnHScroll()
{
    if (!m_pMainFrame)
        return;
    const int p = m_wndSlider->value();
    CQuarvisDoc* doc = m_pMainFrame->GetActiveDocument();
    CSliderBarView* view = doc ? m_pMainFrame->GetSliderBarView() : nullptr;
    if (view) {
        HyperbolaInfo* record = view->GetHyperbola();
        if (!record)
            return;
        // A field is written only when its mode matches and the value differs, but the redraw
        // below runs in every case, even in a mode that wrote nothing.
        if (m_nMode == kVelocity && record->velocity != static_cast<float>(p))
            record->velocity = static_cast<float>(p);
        else if (m_nMode == kRadius && static_cast<double>(record->radius) != p / 10.0)
            record->radius = static_cast<float>(p / 10.0);
        else if (m_nMode == kAngle && record->angle != static_cast<float>(p))
            record->angle = static_cast<float>(p);
        view->RedrawEditedHyperbola();
        return;
    }
    PaletteData& palette = m_pMainFrame->GetSettings().m_palette;
    if (static_cast<float>(p) != palette.contrast) {
        palette.contrast = PaletteData::ValidContrast(static_cast<float>(p));
        if (doc)
            doc->UpdateAllViews();
    }
}

void CRemoteSliderDialogBar::ShowValue()
{
    if (!m_wndValue)
        return;
    const int p = m_wndSlider->value();
    m_wndValue->setText(m_nMode == kRadius ? QString::number(p / 10.0, 'f', 1) : QString::number(p));
}

void CRemoteSliderDialogBar::hideEvent(QHideEvent* event)
{
    platform::FloatingBar::hideEvent(event);
    // A spontaneous hide from the window system sends nothing. Every MessageTarget widget under
    // the owner window gets the mode in lParam, so a receiver can tell which edit ended.
    if (!m_pMainFrame || event->spontaneous())
        return;
    const platform::LPARAM mode = m_nMode;
    for (QWidget* w : m_pMainFrame->GetOwnerWindow()->findChildren<QWidget*>())
        if (auto* target = dynamic_cast<platform::MessageTarget*>(w))
            platform::SendMessage(target, UM_SLIDER_BAR_HIDDEN, 0, mode);
}
