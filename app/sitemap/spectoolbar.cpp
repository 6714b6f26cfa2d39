#include "app/sitemap/spectoolbar.h"

#include "app/shell/commandids.h"
#include "app/shell/commandprompts.h"
#include "platform/core/textnumbers.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// A line edit as wide as the widest text it will show: as many digits as that text has,
// each as wide as the font's widest digit, and its other characters. It keeps that fit
// when its font or style changes.
class ZoomField : public QLineEdit {
public:
    ZoomField(const QString& widest, QWidget* parent) : QLineEdit(parent), m_widest(widest) { FitWidth(); }

    // The blank a line edit keeps on either side of its text, inside its frame and margins.
    static constexpr int kTextMargin = 2;

protected:
    void changeEvent(QEvent* event) override
    {
        QLineEdit::changeEvent(event);
        if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
            FitWidth();
    }

private:
    int WidestAdvance() const
    {
        const QFontMetrics metrics(font());
        int digit = 0;
        for (char c = '0'; c <= '9'; ++c)
            digit = std::max(digit, metrics.horizontalAdvance(QLatin1Char(c)));
        int width = 0;
        for (const QChar c : m_widest)
            width += c.isDigit() ? digit : metrics.horizontalAdvance(c);
        // The cursor's column after the last character.
        return width + 1;
    }

    void FitWidth()
    {
        QStyleOptionFrame option;
        initStyleOption(&option);
        const QMargins text = textMargins();
        const QMargins contents = contentsMargins();
        const int inner = WidestAdvance() + 2 * kTextMargin + text.left() + text.right() + contents.left() +
                          contents.right();
        const QSize size =
            style()->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(inner, sizeHint().height()), this);
        setFixedWidth(size.width());
    }

    QString m_widest;
};

}  // namespace

CSpecToolBar::CSpecToolBar(QWidget* parent) : QToolBar(QStringLiteral("Site map"), parent)
{
    setObjectName(QStringLiteral("toolbar135"));
    setIconSize(QSize(16, 15));
    setAllowedAreas(Qt::AllToolBarAreas);
}

QString CSpecToolBar::ZoomText(float ratio)
{
    const float percent = ratio * 100.0f;
    int value = 0;
    if (std::isfinite(percent))
        value = static_cast<int>(std::clamp(percent, static_cast<float>(INT_MIN), 2147483520.0f));
    return QString::fromStdString(platform::Format("%3d%%", value));
}

bool CSpecToolBar::CreateZoomField(double largestRatio)
{
    m_wndZoom = new ZoomField(ZoomText(static_cast<float>(largestRatio)), this);
    m_wndZoom->setObjectName(QStringLiteral("zoomField%1").arg(ID_MAP_ZOOM_FIELD));
    m_wndZoom->setText(QStringLiteral("100%"));
    m_wndZoom->setStatusTip(CommandStatusText(ID_MAP_ZOOM_FIELD));
    m_wndZoom->setToolTip(CommandToolTip(ID_MAP_ZOOM_FIELD));
    m_wndZoom->setEnabled(false);
    connect(m_wndZoom, &QLineEdit::textEdited, this, [this] { OnZoomField(); });
    addWidget(m_wndZoom);
    return true;
}
