#include "printpreviewdlg.h"

#include "printableview.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace platform {
namespace {

constexpr int kGap = 16;  // screen pixels around and between the pages
// The longer side of a page in sight at most, however far the zoom goes.
constexpr int kMaxPageSide = 4000;

}  // namespace

class PrintPreviewDlg::PageArea : public QWidget {
public:
    PageArea(PrintPreviewDlg& dialog, QWidget* parent) : QWidget(parent), m_dialog(dialog) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        m_dialog.PaintPagesInSight(painter);
    }

private:
    PrintPreviewDlg& m_dialog;
};

PrintPreviewDlg::PrintPreviewDlg(PrintableView& view, QPrinter& printer, double screenDpi, QWidget* parent)
    : QDialog(parent), m_view(view), m_printer(printer)
{
    setWindowTitle(QStringLiteral("Print Preview"));
    m_info = PrintInfoFor(printer, screenDpi);
    m_info.m_bPreview = true;

    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    const auto button = [&](const char* text, void (PrintPreviewDlg::*handler)()) {
        auto* b = new QPushButton(QString::fromLatin1(text), this);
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
    m_spinPage->setKeyboardTracking(false);
    labelPage->setBuddy(m_spinPage);
    bar->addWidget(m_spinPage);
    m_labelPages = new QLabel(this);
    bar->addWidget(m_labelPages);
    bar->addStretch();
    layout->addLayout(bar);
    connect(m_spinPage, &QSpinBox::valueChanged, this, [this](int page) { SetCurrentPage(page); });

    m_scroll = new QScrollArea(this);
    m_scroll->setAlignment(Qt::AlignCenter);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_area = new PageArea(*this, m_scroll);
    m_scroll->setWidget(m_area);
    m_scroll->viewport()->installEventFilter(this);
    layout->addWidget(m_scroll, 1);

    // Most of the screen, as a page wants the room.
    const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        const QRect room = screen->availableGeometry();
        resize(room.width() * 4 / 5, room.height() * 9 / 10);
    }
    UpdatePages();
}

PrintPreviewDlg::~PrintPreviewDlg() = default;

void PrintPreviewDlg::UpdatePages()
{
    const double screenDpi = m_info.m_dScreenDpi;
    m_info = PrintInfoFor(m_printer, screenDpi);
    m_info.m_bPreview = true;
    m_view.OnPreparePrinting(m_info);
    m_nPages = std::max(m_info.m_nMaxPage, 1);
    m_pages.clear();
    m_nCurrentPage = std::clamp(m_nCurrentPage, 1, m_nPages);
    Relayout();
    UpdateControls();
}

int PrintPreviewDlg::PagesInSight() const
{
    return m_bTwoPage && m_nCurrentPage < m_nPages ? 2 : 1;
}

void PrintPreviewDlg::Relayout()
{
    const QRect paper = m_printer.paperRect(QPrinter::DevicePixel).toAlignedRect();
    const int places = m_bTwoPage ? 2 : 1;
    // The room without scroll bars: the whole page fits it, a zoomed one scrolls.
    const QSize room = m_scroll->maximumViewportSize();
    QSize size;
    if (paper.width() > 0 && paper.height() > 0) {
        const double fitX = (room.width() - (places + 1) * kGap) / (static_cast<double>(paper.width()) * places);
        const double fitY = (room.height() - 2.0 * kGap) / paper.height();
        double scale = std::max(std::min(fitX, fitY), 0.0) * (1 << m_nZoom);
        scale = std::min(scale, kMaxPageSide / static_cast<double>(std::max(paper.width(), paper.height())));
        size = QSize(std::max(static_cast<int>(paper.width() * scale), 1),
                     std::max(static_cast<int>(paper.height() * scale), 1));
    }
    if (size != m_pageSize)
        m_pages.clear();
    m_pageSize = size;
    m_area->resize(places * size.width() + (places + 1) * kGap, size.height() + 2 * kGap);
    m_area->update();
}

QRect PrintPreviewDlg::PageRect(int slot) const
{
    return QRect(kGap + slot * (m_pageSize.width() + kGap), kGap, m_pageSize.width(), m_pageSize.height());
}

QImage PrintPreviewDlg::DrawPage(int page)
{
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
    painter.scale(m_pageSize.width() / paper.width(), m_pageSize.height() / paper.height());
    painter.translate(printable.topLeft() - paper.topLeft());
    painter.setClipRect(m_info.m_rectDraw);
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
        painter.fillRect(target.translated(3, 3), Qt::black);  // the sheet's shadow
        painter.drawImage(target.topLeft(), it->second);
        painter.setPen(Qt::black);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(target.adjusted(-1, -1, 0, 0));
    }
}

void PrintPreviewDlg::UpdateControls()
{
    m_btnPrev->setEnabled(m_nCurrentPage > 1);
    m_btnNext->setEnabled(m_nCurrentPage + PagesInSight() - 1 < m_nPages);
    m_btnTwoPage->setText(m_bTwoPage ? QStringLiteral("&One Page") : QStringLiteral("&Two Page"));
    m_btnTwoPage->setEnabled(m_bTwoPage || m_nPages > 1);
    m_btnZoomIn->setEnabled(m_nZoom < kMaxZoom);
    m_btnZoomOut->setEnabled(m_nZoom > 0);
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
        m_area->update();
    }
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
    Relayout();
    UpdateControls();
}

void PrintPreviewDlg::OnZoomIn()
{
    if (m_nZoom < kMaxZoom) {
        ++m_nZoom;
        Relayout();
    }
    UpdateControls();
}

void PrintPreviewDlg::OnZoomOut()
{
    if (m_nZoom > 0) {
        --m_nZoom;
        Relayout();
    }
    UpdateControls();
}

void PrintPreviewDlg::OnPrint()
{
    m_bPrint = true;
    accept();
}

bool PrintPreviewDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize)
        Relayout();
    return QDialog::eventFilter(watched, event);
}

}  // namespace platform
