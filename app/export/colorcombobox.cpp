/*
 * Paints a combo box's items as text on the left and a colour swatch in the right half. List rows
 * go through ColorItemDelegate to DrawItem, and paintEvent draws the closed box's frame without
 * text and then calls DrawItem on the edit field, so both share one drawing path. m_colors runs
 * parallel to the items and is filled only by AddColorItem.
 */
#include "app/export/colorcombobox.h"

#include "platform/core/filetext.h"

#include <QPainter>
#include <QStyledItemDelegate>
#include <QStylePainter>

namespace {

QColor FromColorRef(std::uint32_t ref)
{
    // Low byte is red, then green, then blue: 0x00FF0000 gives blue 255.
    return QColor(static_cast<int>(ref & 0xFF), static_cast<int>((ref >> 8) & 0xFF), static_cast<int>((ref >> 16) & 0xFF));
}

// The list's rows are drawn by the box itself, so list and closed box look alike.
class ColorItemDelegate : public QStyledItemDelegate {
public:
    explicit ColorItemDelegate(CColorComboBox* box) : QStyledItemDelegate(box), m_box(box) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        m_box->DrawItem(*painter, option.rect, index.row(), (option.state & QStyle::State_Selected) != 0);
    }

private:
    CColorComboBox* m_box;
};

}  // namespace

CColorComboBox::CColorComboBox(QWidget* parent) : QComboBox(parent)
{
    // The box is the delegate's parent, so Qt deletes the delegate with the box.
    setItemDelegate(new ColorItemDelegate(this));
}

CColorComboBox::~CColorComboBox() = default;

void CColorComboBox::AddColorItem(const char* text, std::uint32_t colour)
{
    addItem(platform::DecodeText(text ? std::string(text) : std::string()));
    m_colors.push_back(colour);
}

void CColorComboBox::DrawItem(QPainter& painter, const QRect& rect, int index, bool selected) const
{
    if (index < 0 || index >= count())
        return;
    painter.save();
    const QPalette& pal = palette();
    painter.fillRect(rect, selected ? pal.color(QPalette::Highlight) : pal.color(QPalette::Base));
    painter.setPen(selected ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::Text));
    painter.drawText(rect.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, itemText(index));
    painter.restore();
    // Items past the end of m_colors show text only; a rect too small for the 3-pixel inset gets
    // no swatch.
    if (static_cast<std::size_t>(index) < m_colors.size()) {
        QRect swatch = rect;
        swatch.setLeft(rect.left() + rect.width() / 2);
        swatch.adjust(3, 3, -3, -3);
        if (swatch.isValid())
            painter.fillRect(swatch, FromColorRef(m_colors[static_cast<std::size_t>(index)]));
    }
}

void CColorComboBox::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // Text and icon are cleared so the style draws only frame and arrow; DrawItem then supplies
    // the content, highlighted while the box has focus.
    option.currentText.clear();
    option.currentIcon = QIcon();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    DrawItem(painter, field, currentIndex(), hasFocus());
}
