/*
 * Shows a view's pages for the printer's paper in a scrolling window, one or two at a time, with
 * buttons to turn pages, switch between one and two pages and zoom. The vertical scroll bar
 * carries both the page and the place on it: each page gets StepsPerPage() steps, so a value is
 * (page - 1) * steps + steps into that page. Relayout() derives the page size from the paper and
 * the window, UpdateScrollBars() sets the bars from m_nCurrentPage and the offsets, and
 * OnVerticalScroll() turns a bar value back into them. Pages are drawn by the view into images,
 * held in m_pages only while in sight and dropped when their size or the page count changes. The
 * Print button accepts the dialog with m_bPrint set; Close rejects it.
 */
#include "printpreviewdlg.h"

#include "printableview.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <climits>
#include <cmath>

namespace platform {
namespace {

constexpr int kGap = 16;  // screen pixels around and between the pages
// The longer side of a page in sight at most, however far the zoom goes.
constexpr int kMaxPageSide = 4000;

}  // namespace

// The window of the pages: the sheet of the pages in sight, centred while it is smaller
// than the window; its vertical scroll bar spans every page of the printout.
class PrintPreviewDlg::PageArea : public QAbstractScrollArea {
public:
    // The area is a child of the dialog it refers to, so the dialog outlives it.
    PageArea(PrintPreviewDlg& dialog, QWidget* parent) : QAbstractScrollArea(parent), m_dialog(dialog)
    {
        // The dark background sets off the white pages and their shadows; the viewport fills it
        // where no page lies.
        setBackgroundRole(QPalette::Dark);
        viewport()->setBackgroundRole(QPalette::Dark);
        viewport()->setAutoFillBackground(true);
        // Strong focus lets the area take Page Up, Page Down, Home and End.
        setFocusPolicy(Qt::StrongFocus);
    }

    // Page Up, Page Down, Home and End; false for another key.
    bool TurnPages(int key)
    {
        // The page step is StepsPerPage(), so a page step lands at the same place on the next
        // page, and Home and End reach the top of the first page and the bottom of the last.
        QScrollBar* bar = verticalScrollBar();
        switch (key) {
        case Qt::Key_PageUp: bar->triggerAction(QAbstractSlider::SliderPageStepSub); return true;
        case Qt::Key_PageDown: bar->triggerAction(QAbstractSlider::SliderPageStepAdd); return true;
        case Qt::Key_Home: bar->triggerAction(QAbstractSlider::SliderToMinimum); return true;
        case Qt::Key_End: bar->triggerAction(QAbstractSlider::SliderToMaximum); return true;
        default: return false;
        }
    }

protected:
    // PageRect() works on the sheet, so the painter starts at the sheet's corner in the window.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(viewport());
        painter.translate(m_dialog.SheetOrigin());
        m_dialog.PaintPagesInSight(painter);
    }

    void resizeEvent(QResizeEvent* event) override
    {
        // The base class first brings the viewport's size up to date, as Relayout() sizes the
        // pages from it.
        QAbstractScrollArea::resizeEvent(event);
        m_dialog.Relayout();
    }

    // The offsets are kept by the dialog through the bars' valueChanged connections, so nothing is
    // scrolled here; the whole window is painted again.
    void scrollContentsBy(int, int) override { viewport()->update(); }

    void keyPressEvent(QKeyEvent* event) override
    {
        if (!TurnPages(event->key()))
            QAbstractScrollArea::keyPressEvent(event);
    }

    void wheelEvent(QWheelEvent* event) override
    {
        // While a page is whole in sight, a notch turns a page (a touchpad's small steps
        // add up to notches); zoomed in, the wheel scrolls down the page and on.
        if (m_dialog.StepsPerPage() > 1 || event->angleDelta().y() == 0) {
            // Leaving the notch mode drops what was gathered, so it cannot turn a page later.
            m_wheel = 0;
            QAbstractScrollArea::wheelEvent(event);
            return;
        }
        // Example: a touchpad sending 40 three times reaches 120, the default delta per notch, and
        // turns back one step, which is a page while StepsPerPage() is 1; turning away from the
        // user turns back.
        m_wheel += event->angleDelta().y();
        QScrollBar* bar = verticalScrollBar();
        for (; m_wheel >= QWheelEvent::DefaultDeltasPerStep; m_wheel -= QWheelEvent::DefaultDeltasPerStep)
            bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
        for (; m_wheel <= -QWheelEvent::DefaultDeltasPerStep; m_wheel += QWheelEvent::DefaultDeltasPerStep)
            bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        event->accept();
    }

    // Only a left click on a page zooms in; a click in the gap between pages does nothing and is
    // still accepted.
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton)
            return QAbstractScrollArea::mousePressEvent(event);
        const QPoint at = event->position().toPoint();
        // The click is measured on the sheet because PageRect() is; ZoomInAt() still gets the
        // window point, as ZoomTo() finds the sheet point itself.
        const QPoint onSheet = at - m_dialog.SheetOrigin();
        for (int slot = 0; slot < m_dialog.PagesInSight(); ++slot)
            if (m_dialog.PageRect(slot).contains(onSheet)) {
                m_dialog.ZoomInAt(at);
                break;
            }
        event->accept();
    }

private:
    PrintPreviewDlg& m_dialog;
    int m_wheel = 0;  // eighths of a degree the wheel turned short of a notch
};

PrintPreviewDlg::PrintPreviewDlg(PrintableView& view, QPrinter& printer, double screenDpi, QWidget* parent)
    : QDialog(parent), m_view(view), m_printer(printer)
{
    setWindowTitle(QStringLiteral("Print Preview"));
    // m_info must hold the screen resolution before UpdatePages(), which takes it from m_info.
    m_info = PrintInfoFor(printer, screenDpi);
    m_info.m_bPreview = true;

    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    const auto button = [&](const char* text, void (PrintPreviewDlg::*handler)()) {
        auto* b = new QPushButton(QString::fromLatin1(text), this);
        // No button becomes the default, so Enter in the page box does not press one.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, handler);
        bar->addWidget(b);
        return b;
    };
    m_btnPrint = button("&Print...", &PrintPreviewDlg::OnPrint);
    m_btnNext = button("&Next Page", &PrintPreviewDlg::OnNextPage);
    m_btnPrev = button("Pre&v Page", &PrintPreviewDlg::OnPrevPage);
    m_btnTwoPage = button("&Two Page", &PrintPreviewDlg::OnTwoPage);
    m_btnZoomIn = button("Zoom &In", &PrintPreviewDlg::OnZoomIn);
    m_btnZoomOut = button("Zoom &Out", &PrintPreviewDlg::OnZoomOut);
    m_btnClose = button("&Close", &PrintPreviewDlg::reject);
    bar->addSpacing(kGap);
    auto* labelPage = new QLabel(QStringLiteral("Pa&ge"), this);
    bar->addWidget(labelPage);
    m_spinPage = new QSpinBox(this);
    // The page changes only when the typing ends, not at each digit: typing 12 does not go to page
    // 1 first.
    m_spinPage->setKeyboardTracking(false);
    labelPage->setBuddy(m_spinPage);
    bar->addWidget(m_spinPage);
    m_labelPages = new QLabel(this);
    bar->addWidget(m_labelPages);
    bar->addStretch();
    layout->addLayout(bar);
    connect(m_spinPage, &QSpinBox::valueChanged, this, [this](int page) { SetCurrentPage(page); });

    m_area = new PageArea(*this, this);
    // While UpdateScrollBars() sets the bars, m_bSettingBars keeps their signals from feeding back
    // into the page and the offsets.
    connect(m_area->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (!m_bSettingBars)
            OnVerticalScroll(value);
    });
    connect(m_area->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (!m_bSettingBars)
            m_nOffsetX = value;
    });
    layout->addWidget(m_area, 1);

    // Most of the screen, as a page wants the room.
    const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        const QRect room = screen->availableGeometry();
        // Four fifths of the screen's width and nine tenths of its height.
        resize(room.width() * 4 / 5, room.height() * 9 / 10);
    }
    // This comes after m_area exists, as Relayout() and the controls use it.
    UpdatePages();
}

PrintPreviewDlg::~PrintPreviewDlg() = default;

// The view is asked again for the page count with fresh paper details, and every held image is
// dropped as the pages may have changed.
void PrintPreviewDlg::UpdatePages()
{
    const double screenDpi = m_info.m_dScreenDpi;
    m_info = PrintInfoFor(m_printer, screenDpi);
    m_info.m_bPreview = true;
    m_view.OnPreparePrinting(m_info);
    // At least one page, so the clamps and bar ranges below keep a valid range even when the view
    // reports none.
    m_nPages = std::max(m_info.m_nMaxPage, 1);
    m_pages.clear();
    // The current page stays where it still exists; page 7 of a printout now 5 pages long becomes
    // 5.
    m_nCurrentPage = std::clamp(m_nCurrentPage, 1, m_nPages);
    Relayout();
    UpdateControls();
}

int PrintPreviewDlg::PagesInSight() const
{
    // The second place is used only when a page follows: on page 5 of 5 one page shows.
    return m_bTwoPage && m_nCurrentPage < m_nPages ? 2 : 1;
}

void PrintPreviewDlg::Relayout()
{
    const QRect paper = m_printer.paperRect(QPrinter::DevicePixel).toAlignedRect();
    const int places = m_bTwoPage ? 2 : 1;
    // The room without scroll bars, less the vertical one that a printout of several pages
    // always has: the whole page fits it, a zoomed one scrolls. The bars that come and go
    // with the zoom change no page's size.
    QSize room = m_area->maximumViewportSize();
    if (m_nPages > 1)
        room.rwidth() -= m_area->verticalScrollBar()->sizeHint().width();
    QSize size;
    // With no paper size the page size stays an invalid QSize, and PaintPagesInSight() draws
    // nothing.
    if (paper.width() > 0 && paper.height() > 0) {
        // Example: 1000 pixels of room for two pages leaves 1000 - 3 * 16 = 952, shared by two
        // paper widths.
        const double fitX = (room.width() - (places + 1) * kGap) / (static_cast<double>(paper.width()) * places);
        const double fitY = (room.height() - 2.0 * kGap) / paper.height();
        // Each zoom level doubles the size that fits: level 2 is four times it.
        double scale = std::max(std::min(fitX, fitY), 0.0) * (1 << m_nZoom);
        scale = std::min(scale, kMaxPageSide / static_cast<double>(std::max(paper.width(), paper.height())));
        // At least a pixel each way, so the image is never empty on a tiny window.
        size = QSize(std::max(static_cast<int>(paper.width() * scale), 1),
                     std::max(static_cast<int>(paper.height() * scale), 1));
    }
    // Held images drawn at another size are no longer usable.
    if (size != m_pageSize)
        m_pages.clear();
    m_pageSize = size;
    UpdateScrollBars();
    m_area->viewport()->update();
}

QSize PrintPreviewDlg::SheetSize() const
{
    const int places = m_bTwoPage ? 2 : 1;
    // Example: two pages 400 pixels wide make 2 * 400 + 3 * 16 = 848.
    return QSize(places * m_pageSize.width() + (places + 1) * kGap, m_pageSize.height() + 2 * kGap);
}

QPoint PrintPreviewDlg::SheetOrigin() const
{
    const QSize sheet = SheetSize();
    const QSize window = m_area->viewport()->size();
    // A side larger than the window scrolls by its offset; a smaller one is centred and its offset
    // unused.
    return QPoint(sheet.width() <= window.width() ? (window.width() - sheet.width()) / 2 : -m_nOffsetX,
                  sheet.height() <= window.height() ? (window.height() - sheet.height()) / 2 : -m_nOffsetY);
}

int PrintPreviewDlg::Slack() const
{
    // How far the sheet scrolls within one page position; 0 when it fits the window.
    return std::max(SheetSize().height() - m_area->viewport()->height(), 0);
}

int PrintPreviewDlg::StepsPerPage() const
{
    // A step per pixel the page scrolls, fewer only where the steps of every page would
    // not count in an int.
    return std::clamp(Slack() + 1, 1, std::max(INT_MAX / std::max(m_nPages, 1), 1));
}

void PrintPreviewDlg::UpdateScrollBars()
{
    // A bar that comes or goes resizes the window of the pages, which asks again: once
    // the bars stand, their steps are set once more for the window as it is then.
    if (m_bSettingBars) {
        // A call made while the bars are being set only asks the running call for another round.
        m_bBarsAgain = true;
        return;
    }
    // Four rounds at most, so bars that keep coming and going cannot loop without end.
    for (int round = 0; round < 4; ++round) {
        m_bBarsAgain = false;
        const QSize sheet = SheetSize();
        const QSize window = m_area->viewport()->size();
        const int slack = Slack();
        const int steps = StepsPerPage();
        m_nOffsetX = std::clamp(m_nOffsetX, 0, std::max(sheet.width() - window.width(), 0));
        m_nOffsetY = std::clamp(m_nOffsetY, 0, slack);
        // The offset in pixels as steps; while each pixel has its step (steps equal to slack + 1)
        // this is the offset itself.
        const int within = steps > 1 ? static_cast<int>(std::llround(static_cast<double>(m_nOffsetY) * (steps - 1) /
                                                                     std::max(slack, 1)))
                                     : 0;
        // A zoomed page scrolls by about a line of text, a page whole in sight by pages.
        const int line = steps > 1 ? std::max(1, static_cast<int>(std::llround(20.0 * (steps - 1) / slack))) : 1;

        m_bSettingBars = true;
        QScrollBar* vertical = m_area->verticalScrollBar();
        vertical->setRange(0, m_nPages * steps - 1);
        vertical->setPageStep(steps);
        vertical->setSingleStep(line);
        vertical->setValue((m_nCurrentPage - 1) * steps + within);
        QScrollBar* horizontal = m_area->horizontalScrollBar();
        // The horizontal bar counts pixels of the sheet directly.
        horizontal->setRange(0, std::max(sheet.width() - window.width(), 0));
        horizontal->setPageStep(std::max(window.width(), 1));
        horizontal->setSingleStep(20);
        horizontal->setValue(m_nOffsetX);
        m_bSettingBars = false;
        if (!m_bBarsAgain)
            break;
    }
}

void PrintPreviewDlg::OnVerticalScroll(int value)
{
    const int steps = StepsPerPage();
    // Example: 601 steps a page and value 1300 give page 3, 98 steps in, so an offset of 98 * 600
    // / 600 = 98 pixels.
    const int page = std::clamp(value / steps + 1, 1, m_nPages);
    const int within = value - (page - 1) * steps;
    m_nOffsetY = steps > 1 ? static_cast<int>(std::llround(static_cast<double>(within) * Slack() / (steps - 1))) : 0;
    if (page != m_nCurrentPage) {
        m_nCurrentPage = page;
        // The controls are updated only when the page has changed.
        UpdateControls();
    }
    m_area->viewport()->update();
}

QWidget* PrintPreviewDlg::PageWindow() const
{
    return m_area->viewport();
}

QScrollBar* PrintPreviewDlg::PageScrollBar() const
{
    return m_area->verticalScrollBar();
}

QScrollBar* PrintPreviewDlg::SideScrollBar() const
{
    return m_area->horizontalScrollBar();
}

QRect PrintPreviewDlg::PageRect(int slot) const
{
    return QRect(kGap + slot * (m_pageSize.width() + kGap), kGap, m_pageSize.width(), m_pageSize.height());
}

QImage PrintPreviewDlg::DrawPage(int page)
{
    // A null image, from a size that cannot be allocated, is returned unpainted without asking the
    // view.
    QImage image(m_pageSize, QImage::Format_RGB32);
    if (image.isNull())
        return image;
    image.fill(Qt::white);
    // The image counts as the printer's resolution, so that fonts in points take the
    // size they take on paper; the painter scales the paper down to the image.
    const int dotsPerMetre = static_cast<int>(std::lround(m_info.m_nDpi / 0.0254));
    if (dotsPerMetre > 0) {
        image.setDotsPerMeterX(dotsPerMetre);
        image.setDotsPerMeterY(dotsPerMetre);
    }
    const QRectF paper = m_printer.paperRect(QPrinter::DevicePixel);
    const QRectF printable = m_printer.pageRect(QPrinter::DevicePixel);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The paper shrinks to the image, and the origin moves to the printable area's corner, which
    // OnPrint() expects as the drawing rectangle's corner.
    painter.scale(m_pageSize.width() / paper.width(), m_pageSize.height() / paper.height());
    painter.translate(printable.topLeft() - paper.topLeft());
    painter.setClipRect(m_info.m_rectDraw);
    // A copy, so m_info keeps no current page of its own.
    PrintInfo info = m_info;
    info.m_nCurPage = page;
    m_view.OnPrint(painter, info);
    ++m_nDrawn;
    return image;
}

void PrintPreviewDlg::PaintPagesInSight(QPainter& painter)
{
    if (m_pageSize.isEmpty())
        return;
    const int shown = PagesInSight();
    // Only the pages in sight are held.
    for (auto it = m_pages.begin(); it != m_pages.end();)
        it = it->first < m_nCurrentPage || it->first >= m_nCurrentPage + shown ? m_pages.erase(it) : std::next(it);
    for (int slot = 0; slot < shown; ++slot) {
        const int page = m_nCurrentPage + slot;
        auto it = m_pages.find(page);
        if (it == m_pages.end())
            it = m_pages.emplace(page, DrawPage(page)).first;
        const QRect target = PageRect(slot);
        // The shadow goes first and the image covers all but its offset edge.
        painter.fillRect(target.translated(3, 3), Qt::black);  // the sheet's shadow
        painter.drawImage(target.topLeft(), it->second);
        painter.setPen(Qt::black);
        painter.setBrush(Qt::NoBrush);
        // The frame lies just outside the image on every side.
        painter.drawRect(target.adjusted(-1, -1, 0, 0));
    }
}

void PrintPreviewDlg::UpdateControls()
{
    m_btnPrev->setEnabled(m_nCurrentPage > 1);
    // Next stays enabled while the last page in sight comes before the last page.
    m_btnNext->setEnabled(m_nCurrentPage + PagesInSight() - 1 < m_nPages);
    m_btnTwoPage->setText(m_bTwoPage ? QStringLiteral("&One Page") : QStringLiteral("&Two Page"));
    // Two pages are offered only with more than one page, but two-page mode can always be left.
    m_btnTwoPage->setEnabled(m_bTwoPage || m_nPages > 1);
    m_btnZoomIn->setEnabled(m_nZoom < kMaxZoom);
    m_btnZoomOut->setEnabled(m_nZoom > 0);
    // The blocker keeps the spin box from calling SetCurrentPage() again.
    const QSignalBlocker quiet(m_spinPage);
    m_spinPage->setRange(1, m_nPages);
    m_spinPage->setValue(m_nCurrentPage);
    m_labelPages->setText(QStringLiteral("of %1").arg(m_nPages));
}

void PrintPreviewDlg::SetCurrentPage(int page)
{
    page = std::clamp(page, 1, m_nPages);
    if (page != m_nCurrentPage) {
        m_nCurrentPage = page;
        // The offset within the page stays, so the new page shows at the same place.
        UpdateScrollBars();
        m_area->viewport()->update();
    }
    // Run even with no change, so the spin box is set back to the page actually shown.
    UpdateControls();
}

void PrintPreviewDlg::OnNextPage()
{
    SetCurrentPage(m_nCurrentPage + 1);
}

void PrintPreviewDlg::OnPrevPage()
{
    SetCurrentPage(m_nCurrentPage - 1);
}

void PrintPreviewDlg::OnTwoPage()
{
    m_bTwoPage = !m_bTwoPage;
    // The page size depends on the number of places, so the layout is computed again.
    Relayout();
    UpdateControls();
}

void PrintPreviewDlg::ZoomTo(int level, QPoint at)
{
    level = std::clamp(level, 0, kMaxZoom);
    if (level != m_nZoom) {
        // The point of the sheet under `at`, as a share of the sheet, stays under it.
        const QSize before = SheetSize();
        // Example: a point 200 pixels down a sheet 800 tall sits at 0.25; after the zoom makes the
        // sheet 1568 tall it sits at 392, and the offset 392 minus its window position puts it
        // back under the cursor.
        const QPoint onSheet = at - SheetOrigin();
        const double fx = before.width() > 0 ? static_cast<double>(onSheet.x()) / before.width() : 0.0;
        const double fy = before.height() > 0 ? static_cast<double>(onSheet.y()) / before.height() : 0.0;
        m_nZoom = level;
        Relayout();
        const QSize after = SheetSize();
        m_nOffsetX = static_cast<int>(std::lround(fx * after.width())) - at.x();
        m_nOffsetY = static_cast<int>(std::lround(fy * after.height())) - at.y();
        // The bars clamp the offsets to what the new sheet allows.
        UpdateScrollBars();
    }
    UpdateControls();
}

void PrintPreviewDlg::ZoomInAt(QPoint at)
{
    ZoomTo(m_nZoom + 1, at);
}

void PrintPreviewDlg::OnZoomIn()
{
    // The buttons zoom about the window's centre.
    ZoomTo(m_nZoom + 1, m_area->viewport()->rect().center());
}

void PrintPreviewDlg::OnZoomOut()
{
    ZoomTo(m_nZoom - 1, m_area->viewport()->rect().center());
}

void PrintPreviewDlg::OnPrint()
{
    // m_bPrint tells this way out apart from Close, which rejects.
    m_bPrint = true;
    accept();
}

void PrintPreviewDlg::keyPressEvent(QKeyEvent* event)
{
    // Page keys reach the pages whatever has focus; any other key, such as Escape, goes to the
    // dialog.
    if (!m_area->TurnPages(event->key()))
        QDialog::keyPressEvent(event);
}

}  // namespace platform
