/*
 * Turns a slider's actions into trace selections that are sent to a dialog. Every key press, click
 * or drag on the slider arrives in OnSliderAction as an action, which is mapped to a scroll code.
 * OnHScroll then works out the new index itself from the current value, sets the slider with its
 * signals blocked, shows the index in the read-only box, and sends UM_TRACE_SELECTED to the target
 * that CreateOver found. SetRange sets the index range, which is 0 to 0 until it is called.
 */
#include "traceselector.h"

#include <QAbstractSlider>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSlider>

#include <algorithm>
#include <cstdint>

namespace {

// A horizontal slider whose Up and Page Up keys move left and Down and Page Down
// right, the way a Windows trackbar takes them.
class TraceSlider : public QSlider {
public:
    explicit TraceSlider(QWidget* parent) : QSlider(Qt::Horizontal, parent) {}

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        switch (event->key()) {
        case Qt::Key_Up: triggerAction(SliderSingleStepSub); break;
        case Qt::Key_Down: triggerAction(SliderSingleStepAdd); break;
        case Qt::Key_PageUp: triggerAction(SliderPageStepSub); break;
        case Qt::Key_PageDown: triggerAction(SliderPageStepAdd); break;
        default: QSlider::keyPressEvent(event); return;
        }
        event->accept();
    }
};

}  // namespace

CTraceSelector::CTraceSelector(QWidget* parent) : QWidget(parent)
{
    m_group = new QGroupBox(QStringLiteral("Trace select"), this);
    m_slider = new TraceSlider(m_group);
    m_slider->setTickPosition(QSlider::NoTicks);
    m_slider->setSingleStep(1);
    m_edit = new QLineEdit(m_group);
    m_edit->setReadOnly(true);
    m_edit->setFocusPolicy(Qt::NoFocus);
    // Wide enough for seven digits plus some padding, and never narrower than 40 pixels.
    m_edit->setFixedWidth(std::max(40, m_edit->fontMetrics().horizontalAdvance(QStringLiteral("8888888")) + 10));

    auto* row = new QHBoxLayout(m_group);
    row->setContentsMargins(6, 6, 6, 6);
    row->addWidget(m_slider, 1);
    row->addWidget(m_edit);
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_group);

    setFocusPolicy(Qt::StrongFocus);
    // Focus given to the selector passes on to the slider, so that arrow and page keys reach
    // TraceSlider's key handler.
    setFocusProxy(m_slider);
    connect(m_slider, &QAbstractSlider::actionTriggered, this, &CTraceSelector::OnSliderAction);
    SetRange(0, 0);
}

void CTraceSelector::CreateOver(QWidget* placeholder, QWidget* dialog)
{
    // A placeholder without a layout gets one with no margins, so that the selector fills it
    // completely.
    if (!placeholder->layout()) {
        auto* layout = new QHBoxLayout(placeholder);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    placeholder->layout()->addWidget(this);
    // The dialog must also be a platform::MessageTarget; otherwise the cast yields null and
    // m_pTarget is null.
    m_pTarget = dynamic_cast<platform::MessageTarget*>(dialog);
    show();
}

void CTraceSelector::SetRange(int lo, int hi)
{
    // Blocked so that any change of value caused by setRange emits no signal.
    const QSignalBlocker block(m_slider);
    m_slider->setRange(lo, hi);
    // The page is a tenth of the span, computed in 64 bits because maximum minus minimum can
    // exceed the int range; for example, a range of 0 to 95 gives a page of 9.
    const std::int64_t page = (static_cast<std::int64_t>(m_slider->maximum()) - m_slider->minimum()) / 10;
    m_slider->setPageStep(static_cast<int>(page));
    m_edit->setText(QString::number(lo));
}

int CTraceSelector::GetPos() const
{
    return m_slider->value();
}

void CTraceSelector::OnSliderAction(int action)
{
    // Called before the slider takes its new value, so value() is the position the
    // step starts from.
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub: OnHScroll(SB_LINELEFT, 0); break;
    case QAbstractSlider::SliderSingleStepAdd: OnHScroll(SB_LINERIGHT, 0); break;
    case QAbstractSlider::SliderPageStepSub: OnHScroll(SB_PAGELEFT, 0); break;
    case QAbstractSlider::SliderPageStepAdd: OnHScroll(SB_PAGERIGHT, 0); break;
    case QAbstractSlider::SliderToMinimum: OnHScroll(SB_LEFT, 0); break;
    case QAbstractSlider::SliderToMaximum: OnHScroll(SB_RIGHT, 0); break;
    // For a drag the target is sliderPosition, the thumb's place, because value() still holds the
    // position the drag started from.
    case QAbstractSlider::SliderMove: OnHScroll(SB_THUMBTRACK, m_slider->sliderPosition()); break;
    default: break;
    }
}

void CTraceSelector::OnHScroll(int code, int pos)
{
    const std::int64_t p = m_slider->value();
    const std::int64_t lo = m_slider->minimum();
    const std::int64_t hi = m_slider->maximum();
    const std::int64_t page = (hi - lo) / 10;
    std::int64_t next = 0;
    switch (code) {
    case SB_LINELEFT: next = p - 1; break;
    case SB_LINERIGHT: next = p + 1; break;
    case SB_PAGELEFT: next = p - page; break;
    case SB_PAGERIGHT: next = p + page; break;
    case SB_THUMBTRACK: next = pos; break;
    case SB_LEFT: next = lo; break;
    case SB_RIGHT: next = hi; break;
    default: return;
    }
    // Limited in 64 bits: for example, from value 5 with a page of 9 on 0 to 95, Page Up gives -4,
    // which becomes 0.
    const int trace = static_cast<int>(std::max(std::min(next, hi), lo));
    // The slider and the number always show the trace the dialog previews.
    {
        // Blocked so that setting the value here emits no valueChanged notification.
        const QSignalBlocker block(m_slider);
        m_slider->setValue(trace);
    }
    m_edit->setText(QString::number(trace));
    // The index goes through intptr_t so that a negative trace keeps its sign in the wider WPARAM.
    platform::SendMessage(m_pTarget, UM_TRACE_SELECTED, static_cast<platform::WPARAM>(static_cast<std::intptr_t>(trace)),
                          0);
}
