/*
 * Builds the "Markers" options page with one grid row for each of the kTypes marker types. Each
 * row holds a label counted from 1, an edit for the type's name and a disabled edit used as a
 * colour swatch. DoDataExchange moves the names between the edits and m_strTypeName, so the
 * sheet's UpdateData calls both fill and read them.
 */
#include "app/options/mypropertypage3.h"

#include "platform/core/textnumbers.h"
#include "platform/gui/dataexchange.h"
#include "views/radargramrenderer.h"

#include <QColor>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>

namespace {

// COLORREF 0x00BBGGRR.
QColor FromColorRef(std::uint32_t ref)
{
    // COLORREF keeps red in the low byte. For example, 0x00336699 gives red 0x99, green 0x66 and
    // blue 0x33.
    return QColor(static_cast<int>(ref & 0xFF), static_cast<int>((ref >> 8) & 0xFF),
                  static_cast<int>((ref >> 16) & 0xFF));
}

}  // namespace

CMyPropertyPage3::CMyPropertyPage3(QWidget* parent) : platform::DataDialog(parent)
{
    // Qt::Widget makes the page a plain child widget, so it can sit inside a tab instead of
    // opening as a window of its own.
    setWindowFlags(Qt::Widget);
    setWindowTitle(QStringLiteral("Markers"));
    auto* grid = new QGridLayout(this);
    for (int i = 0; i < kTypes; ++i) {
        m_editTypeName[static_cast<std::size_t>(i)] = new QLineEdit(this);
        QLineEdit* swatch = new QLineEdit(this);
        swatch->setEnabled(false);
        // The swatch is twice as wide as an edit is tall.
        swatch->setFixedWidth(swatch->sizeHint().height() * 2);
        // A disabled edit keeps its colours only when the disabled group is set too.
        QPalette palette = swatch->palette();
        const QColor color = FromColorRef(MarkerTypeColors[static_cast<std::size_t>(i)]);
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            palette.setColor(group, QPalette::Base, color);
        swatch->setPalette(palette);
        swatch->setAutoFillBackground(true);
        m_wndColor[static_cast<std::size_t>(i)] = swatch;
        auto* label = new QLabel(QString::fromStdString(platform::Format("Type %d", i + 1)), this);
        label->setBuddy(m_editTypeName[static_cast<std::size_t>(i)]);
        grid->addWidget(label, i, 0);
        grid->addWidget(m_editTypeName[static_cast<std::size_t>(i)], i, 1);
        grid->addWidget(swatch, i, 2);
    }
    // Stretching the empty row after the last type keeps the rows packed at the top when the page
    // is taller than they are.
    grid->setRowStretch(kTypes, 1);
}

void CMyPropertyPage3::DoDataExchange(platform::DataExchange& dx)
{
    for (std::size_t i = 0; i < kTypes; ++i)
        dx.Text(m_editTypeName[i], m_strTypeName[i]);
}

// QWidget's handler ignores the key, so the event goes on to the parent widget and not to
// DataDialog's own key handling.
void CMyPropertyPage3::keyPressEvent(QKeyEvent* event)
{
    // Return and Escape belong to the sheet.
    QWidget::keyPressEvent(event);
}
