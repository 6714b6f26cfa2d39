#pragma once

#include "platform/core/printinfo.h"

#include "platform/core/platformapi.h"

#include <QDialog>
#include <QImage>
#include <QRect>

#include <map>

class QKeyEvent;
class QLabel;
class QPainter;
class QPrinter;
class QPushButton;
class QScrollBar;
class QSpinBox;

namespace platform {

class PrintableView;

// The print preview: one page, or two side by side, of a view's printout on the paper
// of the printer, whole or zoomed in. A page is drawn when it comes into sight and only
// the pages in sight are held, so that a printout of thousands of pages opens at once
// and takes no more memory than the two pages on the screen. Print... closes the
// preview for the print dialog (PrintChosen), Close closes it.
//
// Besides the buttons and the Page box, the pages move as in other print previews: the
// vertical scroll bar spans every page (a whole page per step while the page is whole in
// sight, down each page and on to the next while it is zoomed in), the mouse wheel turns
// a page per notch (zoomed in, it scrolls down the page and on), Page Up and Page Down
// turn a page, Home and End go to the first and the last page, and a click on a page
// zooms in as Zoom In does, keeping the place clicked under the mouse.
class PLATFORM_API PrintPreviewDlg : public QDialog {
    Q_OBJECT
public:
    PrintPreviewDlg(PrintableView& view, QPrinter& printer, double screenDpi, QWidget* parent = nullptr);
    ~PrintPreviewDlg() override;

    static constexpr int kMaxZoom = 2;  // zoom levels: 0 the whole page, 1 and 2 closer

    int PageCount() const { return m_nPages; }
    int CurrentPage() const { return m_nCurrentPage; }  // the first page in sight, from 1
    bool IsTwoPage() const { return m_bTwoPage; }
    int ZoomLevel() const { return m_nZoom; }
    bool PrintChosen() const { return m_bPrint; }
    // Pages drawn since the preview opened, and pages held now.
    int PagesDrawn() const { return m_nDrawn; }
    int PagesHeld() const { return static_cast<int>(m_pages.size()); }
    // The size of a page in sight, in screen pixels.
    QSize PageSize() const { return m_pageSize; }

    void OnNextPage();
    void OnPrevPage();
    void OnTwoPage();
    void OnZoomIn();
    void OnZoomOut();
    void OnPrint();
    // Shows page `page` first (clamped to the printout).
    void SetCurrentPage(int page);
    // Zooms in as Zoom In does, keeping the point `at` of the pages' window where it is.
    void ZoomInAt(QPoint at);
    // Counts the pages again for the paper the printer has now.
    void UpdatePages();

    QPushButton* PrintButton() const { return m_btnPrint; }
    QPushButton* NextButton() const { return m_btnNext; }
    QPushButton* PrevButton() const { return m_btnPrev; }
    QPushButton* TwoPageButton() const { return m_btnTwoPage; }
    QPushButton* ZoomInButton() const { return m_btnZoomIn; }
    QPushButton* ZoomOutButton() const { return m_btnZoomOut; }
    QPushButton* CloseButton() const { return m_btnClose; }
    QSpinBox* PageBox() const { return m_spinPage; }
    // The window that shows the pages (wheel, keys and clicks go there) and its scroll bars.
    QWidget* PageWindow() const;
    QScrollBar* PageScrollBar() const;
    QScrollBar* SideScrollBar() const;
    // How far the page in sight is scrolled down, in screen pixels.
    int PageOffset() const { return m_nOffsetY; }

    // Draws the pages in sight into `painter` (the page area's), drawing those not held.
    void PaintPagesInSight(QPainter& painter);

protected:
    // Page Up, Page Down, Home and End turn the pages wherever the focus is.
    void keyPressEvent(QKeyEvent* event) override;

private:
    class PageArea;
    friend class PageArea;

    int PagesInSight() const;
    // Sizes the pages for the zoom and the room there is; drops what no longer fits.
    void Relayout();
    void UpdateControls();
    // The size of the pages in sight with their margins (the sheet that scrolls).
    QSize SheetSize() const;
    // Where the sheet's top-left corner stands in the pages' window.
    QPoint SheetOrigin() const;
    // Sets the scroll bars from the page in sight and the offsets, and back.
    void UpdateScrollBars();
    void OnVerticalScroll(int value);
    // Steps of the vertical scroll bar per page, and the pixels the page scrolls in them.
    int StepsPerPage() const;
    int Slack() const;
    // Changes the zoom level, keeping the point `at` of the pages' window where it is.
    void ZoomTo(int level, QPoint at);
    // Page `page` drawn at the size of the pages in sight.
    QImage DrawPage(int page);
    QRect PageRect(int slot) const;

    PrintableView& m_view;
    QPrinter& m_printer;
    PrintInfo m_info;
    int m_nPages = 1;
    int m_nCurrentPage = 1;
    bool m_bTwoPage = false;
    int m_nZoom = 0;
    bool m_bPrint = false;
    int m_nDrawn = 0;
    int m_nOffsetX = 0;  // how far the sheet is scrolled, in screen pixels
    int m_nOffsetY = 0;
    bool m_bSettingBars = false;
    bool m_bBarsAgain = false;
    QSize m_pageSize;
    std::map<int, QImage> m_pages;  // the pages in sight, by number

    QPushButton* m_btnPrint = nullptr;
    QPushButton* m_btnNext = nullptr;
    QPushButton* m_btnPrev = nullptr;
    QPushButton* m_btnTwoPage = nullptr;
    QPushButton* m_btnZoomIn = nullptr;
    QPushButton* m_btnZoomOut = nullptr;
    QPushButton* m_btnClose = nullptr;
    QSpinBox* m_spinPage = nullptr;
    QLabel* m_labelPages = nullptr;
    PageArea* m_area = nullptr;
};

}  // namespace platform
