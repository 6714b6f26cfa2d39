// Build-time tool: turns the user manual written in Markdown into the PDF that
// Help > User Manual opens. A4, numbered pages, headings kept with the text after them.
//
//     makemanual <manual.md> <output.pdf>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QAbstractTextDocumentLayout>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Stored as the PDF's title and printed again at the left of every page's foot, so both places
// always match.
constexpr const char* kTitle = "Quarvis 2018 User Manual";
// Dots per inch of the PDF writer. Page sizes in pixels and the footer height are both derived
// from it; for example, 10 mm becomes 10 * 300 / 25.4 ≈ 118 pixels.
constexpr int kResolution = 300;
// A heading this close to the foot of a page starts the next page instead.
constexpr qreal kHeadingRoom = 0.12;
// Proportional line height, which SpaceParagraphs applies to every block, headings and table cells
// included: a 10 pt line takes the room of 12.5 pt.
constexpr qreal kLineHeightPercent = 125.0;

// The look of one heading level. StyleHeadings and the inserted "Contents" heading both take it
// from StyleOf, so they stay alike.
struct HeadingStyle {
    qreal pointSize;
    qreal topMargin;
    qreal bottomMargin;
    QColor colour;
};

// Only levels 1 to 3 have their own style. Any other level, 4 and deeper included, falls to the
// default, which is the body's 10.5 pt made bold.
HeadingStyle StyleOf(int level)
{
    switch (level) {
    case 1: return {22.0, 0.0, 14.0, QColor(0x1f, 0x3a, 0x5f)};
    case 2: return {15.0, 20.0, 6.0, QColor(0x1f, 0x3a, 0x5f)};
    case 3: return {12.0, 12.0, 4.0, QColor(0x2b, 0x2b, 0x2b)};
    default: return {10.5, 8.0, 2.0, QColor(0x2b, 0x2b, 0x2b)};
    }
}

// Body blocks have heading level 0 and are left alone. Spacing is set on the block format and
// size, weight and colour on each character fragment.
void StyleHeadings(QTextDocument& doc)
{
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        const int level = block.blockFormat().headingLevel();
        if (level == 0)
            continue;
        const HeadingStyle style = StyleOf(level);
        QTextCursor cursor(block);
        QTextBlockFormat format = block.blockFormat();
        format.setTopMargin(style.topMargin);
        format.setBottomMargin(style.bottomMargin);
        cursor.setBlockFormat(format);
        // Fragment by fragment: the importer's relative size must go, not only be
        // outweighed, or it wins over the point size. Collected first, since a new
        // format may join fragments.
        std::vector<QTextFragment> fragments;
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it)
            fragments.push_back(it.fragment());
        for (const QTextFragment& fragment : fragments) {
            QTextCharFormat chars = fragment.charFormat();
            chars.clearProperty(QTextFormat::FontSizeAdjustment);
            chars.setFontPointSize(style.pointSize);
            chars.setFontWeight(QFont::Bold);
            chars.setForeground(style.colour);
            // The cursor selects exactly one fragment. setCharFormat replaces its format instead
            // of merging into it, so the cleared size adjustment is really gone.
            QTextCursor part(&doc);
            part.setPosition(fragment.position());
            part.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            part.setCharFormat(chars);
        }
    }
}

// Only tables that are direct children of the root frame are styled; a table nested in another
// frame keeps the importer's look.
void StyleTables(QTextDocument& doc)
{
    for (QTextFrame* frame : doc.rootFrame()->childFrames()) {
        auto* table = qobject_cast<QTextTable*>(frame);
        if (!table)
            continue;
        QTextTableFormat format = table->format();
        format.setBorder(0.75);
        format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
        format.setBorderBrush(QColor(0x90, 0x90, 0x90));
        format.setBorderCollapse(true);
        format.setCellSpacing(0);
        format.setCellPadding(4);
        format.setTopMargin(4);
        format.setBottomMargin(8);
        format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
        // Row 0 is declared the header row, so Qt repeats it at the top of each page that a long
        // table runs onto. The loop below shades that row.
        format.setHeaderRowCount(1);
        table->setFormat(format);
        for (int column = 0; column < table->columns(); ++column) {
            QTextTableCell cell = table->cellAt(0, column);
            QTextCharFormat cellFormat = cell.format();
            cellFormat.setBackground(QColor(0xe4, 0xea, 0xf2));
            cell.setFormat(cellFormat);
        }
    }
}

// Lays the whole document out again. Changes after the first layout are laid out
// lazily and piecemeal, leaving blocks without a place until then: every measurement
// and the drawing come after a full layout.
void Relayout(QTextDocument& doc)
{
    // Marking every character dirty and then asking for the size makes the layout place the whole
    // document now, not later.
    doc.markContentsDirty(0, doc.characterCount());
    doc.documentLayout()->documentSize();
}

// Text blocks get air between lines and after paragraphs; table cells keep their own.
void SpaceParagraphs(QTextDocument& doc)
{
    // Keeps any bottom margin larger than 5: a body block with 2 gets 5, and one with 8 keeps 8.
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        QTextCursor cursor(block);
        QTextBlockFormat format = block.blockFormat();
        format.setLineHeight(kLineHeightPercent, QTextBlockFormat::ProportionalHeight);
        if (format.headingLevel() == 0 && !cursor.currentTable())
            format.setBottomMargin(std::max(format.bottomMargin(), 5.0));
        cursor.setBlockFormat(format);
    }
}

// Level-2 headings in document order. The contents table lists only these.
std::vector<QTextBlock> Chapters(const QTextDocument& doc)
{
    std::vector<QTextBlock> chapters;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
        if (block.blockFormat().headingLevel() == 2)
            chapters.push_back(block);
    return chapters;
}

// The contents: a table of the chapters on the first page, after the introduction; the
// chapters start on the next page. The page numbers follow once the pages are laid out.
QTextTable* InsertContents(QTextDocument& doc, const std::vector<QTextBlock>& chapters)
{
    // No table is made without chapters, or when the document opens with a chapter, since then
    // there is no introduction to stand after. A null result makes FillContentsPages do nothing.
    if (chapters.empty() || chapters.front() == doc.begin())
        return nullptr;
    QTextCursor first(chapters.front());
    QTextBlockFormat breakBefore = chapters.front().blockFormat();
    // Forcing the first chapter onto a new page leaves the introduction and the contents alone
    // before it.
    breakBefore.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    first.setBlockFormat(breakBefore);

    // Inserts at the end of the block just before the first chapter. insertBlock then opens a
    // fresh block with the heading format, after the introduction.
    QTextCursor cursor(chapters.front().previous());
    cursor.movePosition(QTextCursor::EndOfBlock);
    QTextBlockFormat headingFormat;
    headingFormat.setHeadingLevel(3);
    const HeadingStyle style = StyleOf(3);
    headingFormat.setTopMargin(style.topMargin);
    headingFormat.setBottomMargin(style.bottomMargin);
    QTextCharFormat headingChars;
    headingChars.setFontPointSize(style.pointSize);
    headingChars.setFontWeight(QFont::Bold);
    headingChars.setForeground(style.colour);
    cursor.insertBlock(headingFormat, headingChars);
    cursor.insertText(QStringLiteral("Contents"));

    QTextTableFormat tableFormat;
    tableFormat.setBorder(0);
    tableFormat.setCellPadding(2);
    tableFormat.setCellSpacing(0);
    tableFormat.setWidth(QTextLength(QTextLength::PercentageLength, 100));
    tableFormat.setColumnWidthConstraints({QTextLength(QTextLength::PercentageLength, 90),
                                           QTextLength(QTextLength::PercentageLength, 10)});
    // One row per chapter: the title goes in the wide column and the page number in the narrow
    // one.
    QTextTable* table = cursor.insertTable(static_cast<int>(chapters.size()), 2, tableFormat);
    for (std::size_t i = 0; i < chapters.size(); ++i) {
        QTextCursor title = table->cellAt(static_cast<int>(i), 0).firstCursorPosition();
        title.insertText(chapters[i].text(), QTextCharFormat());
        // Room for the number to come, so that filling it in moves nothing.
        QTextCursor number = table->cellAt(static_cast<int>(i), 1).firstCursorPosition();
        QTextBlockFormat right = number.blockFormat();
        right.setAlignment(Qt::AlignRight);
        number.setBlockFormat(right);
        // The two-digit placeholder reserves the width of page numbers up to 99, right-aligned
        // like the real ones.
        number.insertText(QStringLiteral("00"), QTextCharFormat());
    }
    return table;
}

int PageOf(const QTextDocument& doc, const QTextBlock& block, qreal pageHeight)
{
    // Pages are cut at multiples of pageHeight. With a height of 3000, a block whose top is at
    // 6500 gets 6500 / 3000 = 2, plus 1, which is page 3.
    return static_cast<int>(doc.documentLayout()->blockBoundingRect(block).top() / pageHeight) + 1;
}

void FillContentsPages(QTextDocument& doc, QTextTable* table, const std::vector<QTextBlock>& chapters,
                       qreal pageHeight)
{
    if (!table)
        return;
    // Page numbers are measured only now, after KeepHeadingsWithText has added its page breaks,
    // because each break moves every chapter after it.
    Relayout(doc);
    for (std::size_t i = 0; i < chapters.size(); ++i) {
        const QTextTableCell cell = table->cellAt(static_cast<int>(i), 1);
        QTextCursor number = cell.firstCursorPosition();
        // Selects the whole content of the number cell, so the text inserted next replaces the
        // placeholder instead of adding to it.
        number.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
        number.insertText(QString::number(PageOf(doc, chapters[i], pageHeight)));
    }
}

// Headings that would stand alone at the foot of a page move to the next one.
void KeepHeadingsWithText(QTextDocument& doc, qreal pageHeight)
{
    QAbstractTextDocumentLayout* layout = doc.documentLayout();
    Relayout(doc);
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        // The first block is skipped: a break before it would only leave the first page empty.
        if (block.blockFormat().headingLevel() == 0 || block == doc.begin())
            continue;
        const QRectF rect = layout->blockBoundingRect(block);
        // The heading's bottom, measured from the top of the page where the heading starts. With a
        // height of 3000, a top at 8700 and a bottom at 8760, this gives 8760 - 6000 = 2760. That
        // is above 3000 * 0.88 = 2640, so the heading moves to the next page; a heading split over
        // two pages also exceeds the limit.
        const qreal onPage = rect.bottom() - pageHeight * static_cast<int>(rect.top() / pageHeight);
        if (onPage > pageHeight * (1.0 - kHeadingRoom)) {
            QTextCursor cursor(block);
            QTextBlockFormat format = block.blockFormat();
            format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
            cursor.setBlockFormat(format);
            // Laid out again after each break, because every block after it has moved and its
            // position must be measured anew.
            Relayout(doc);
        }
    }
}

bool Fail(const QString& message)
{
    // Returns false so that callers can report and fail in one statement.
    std::fprintf(stderr, "makemanual: %s\n", qPrintable(message));
    return false;
}

bool MakeManual(const QString& input, const QString& output)
{
    QFile source(input);
    if (!source.open(QIODevice::ReadOnly))
        return Fail(QStringLiteral("cannot read %1").arg(input));
    const QString markdown = QString::fromUtf8(source.readAll());

    // The result is not checked: a folder that cannot be made shows later, when the painter cannot
    // begin.
    QDir().mkpath(QFileInfo(output).absolutePath());
    QPdfWriter writer(output);
    writer.setResolution(kResolution);
    writer.setTitle(QString::fromLatin1(kTitle));
    writer.setCreator(QStringLiteral("Quarvis"));
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                     QMarginsF(20.0, 18.0, 20.0, 14.0), QPageLayout::Millimeter));

    QFont body(QStringLiteral("DejaVu Sans"));
    body.setPointSizeF(10.5);
    QTextDocument doc;
    doc.setDefaultFont(body);
    // The layout measures fonts against the PDF writer, so the positions taken during layout match
    // the drawing.
    doc.documentLayout()->setPaintDevice(&writer);
    doc.setMarkdown(markdown, QTextDocument::MarkdownDialectGitHub);
    // Markdown that yields no text is treated as an error rather than written out as an empty PDF.
    if (doc.isEmpty())
        return Fail(QStringLiteral("%1 holds no text").arg(input));
    StyleHeadings(doc);
    StyleTables(doc);
    SpaceParagraphs(doc);
    const std::vector<QTextBlock> chapters = Chapters(doc);
    QTextTable* contents = InsertContents(doc, chapters);

    // The foot of each page holds its number.
    const QRectF paper = writer.pageLayout().paintRectPixels(kResolution);
    const qreal footer = 10.0 * kResolution / 25.4;  // 10 mm
    // The text area is the printable area minus the footer strip, so page text never runs into the
    // page number.
    const QSizeF page(paper.width(), paper.height() - footer);
    // Without a document margin, page i of the text starts at exactly i * page.height(), the
    // offset that PageOf and the drawing loop rely on.
    doc.setDocumentMargin(0);
    doc.setPageSize(page);
    KeepHeadingsWithText(doc, page.height());
    FillContentsPages(doc, contents, chapters, page.height());
    // A last full layout, because filling in the numbers changed the text after the previous one.
    Relayout(doc);

    QPainter painter;
    if (!painter.begin(&writer))
        return Fail(QStringLiteral("cannot write %1").arg(output));
    QFont numberFont(body);
    numberFont.setPointSizeF(9.0);
    const int pages = doc.pageCount();
    for (int i = 0; i < pages; ++i) {
        if (i > 0)
            writer.newPage();
        const QRectF shown(0.0, i * page.height(), page.width(), page.height());
        painter.save();
        // Moves page i's slice of the document to the top of the paper. The rectangle passed to
        // drawContents keeps the neighbouring pages out.
        painter.translate(0.0, -shown.top());
        doc.drawContents(&painter, shown);
        painter.restore();
        painter.setFont(numberFont);
        painter.setPen(QColor(0x60, 0x60, 0x60));
        const QRectF foot(0.0, page.height(), page.width(), footer);
        painter.drawText(foot, Qt::AlignLeft | Qt::AlignBottom, QString::fromLatin1(kTitle));
        // The right-hand footer text: page 3 of 12 reads "3 / 12".
        painter.drawText(foot, Qt::AlignRight | Qt::AlignBottom, QStringLiteral("%1 / %2").arg(i + 1).arg(pages));
    }
    if (!painter.end())
        return Fail(QStringLiteral("cannot finish %1").arg(output));
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    // Exit status 2 means wrong usage, 1 means a failure reported by MakeManual, and 0 means the
    // PDF was written.
    if (argc != 3) {
        std::fprintf(stderr, "usage: makemanual <manual.md> <output.pdf>\n");
        return 2;
    }
    // A build step: no display, whatever the environment says.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Set before the application object exists, since the platform plugin is chosen when it is
    // constructed.
    QGuiApplication app(argc, argv);
    return MakeManual(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2])) ? 0 : 1;
}
