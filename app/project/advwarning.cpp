/*
 * The warning shown before geometry data is edited. It has a warning triangle painted at run time,
 * the message, a "show again" box exchanged with m_bShowAgain, and spread OK and Cancel buttons.
 * WarningPicture draws the icon into a transparent image. showEvent centres the dialog on its
 * screen each time it is shown.
 */
#include "advwarning.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

QString Text(const char* text)
{
    return QString::fromLatin1(text);
}

}  // namespace

QPixmap CAdvWarning::WarningPicture()
{
    // Transparent around the triangle, so it sits on the dialog's own background.
    QImage image(38, 39, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath triangle;
    // The 2-pixel pen lies half outside the path, so the 2.5-pixel inset keeps the outline inside
    // the 38 x 39 image.
    triangle.moveTo(19.0, 2.5);
    triangle.lineTo(35.5, 35.5);
    triangle.lineTo(2.5, 35.5);
    triangle.closeSubpath();
    painter.setPen(QPen(Qt::black, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(QColor(0xFF, 0xD8, 0x00));
    painter.drawPath(triangle);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    QPainterPath stroke;
    // The exclamation mark is a bar 4.4 pixels wide at y 12, tapering to 2 pixels at y 26, with a
    // 4-pixel dot from y 28 to 32. Both are centred on x 19.
    stroke.moveTo(16.8, 12.0);
    stroke.lineTo(21.2, 12.0);
    stroke.lineTo(20.0, 26.0);
    stroke.lineTo(18.0, 26.0);
    stroke.closeSubpath();
    painter.drawPath(stroke);
    painter.drawEllipse(QRectF(17.0, 28.0, 4.0, 4.0));
    // Painting is ended before the image is converted, so the pixmap gets every stroke.
    painter.end();
    return QPixmap::fromImage(image);
}

CAdvWarning::CAdvWarning(QWidget* parent) : platform::DataDialog(parent)
{
    setWindowTitle(Text("WARNING"));

    m_labelPicture = new QLabel(this);
    m_labelPicture->setPixmap(WarningPicture());
    m_labelPicture->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_labelText =
        new QLabel(Text("Please note that any change of the geometry data will affect your interpretation!"), this);
    m_labelText->setWordWrap(true);
    m_labelText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The label's narrowest width is the first part of the message, so word wrap cannot squeeze
    // the text into many short lines.
    m_labelText->setMinimumWidth(m_labelText->fontMetrics().horizontalAdvance(
        Text("Please note that any change of the geometry data will")) + 4);
    m_checkShowAgain = new QCheckBox(Text("Show this message every time you open this dialog?"), this);


    auto* message = new QGridLayout;
    // The picture spans both rows and stays at the top, beside the text and the check box.
    message->addWidget(m_labelPicture, 0, 0, 2, 1, Qt::AlignTop);
    message->addWidget(m_labelText, 0, 1);
    message->addWidget(m_checkShowAgain, 1, 1);
    message->setHorizontalSpacing(12);
    message->setColumnStretch(1, 1);

    QBoxLayout* buttons = CreateSpreadOkCancelButtons(m_okButton, m_cancelButton);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(message);
    layout->addSpacing(6);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    setTabOrder(m_okButton, m_cancelButton);
    setTabOrder(m_cancelButton, m_checkShowAgain);
}

CAdvWarning::~CAdvWarning() = default;

void CAdvWarning::DoDataExchange(platform::DataExchange& dx)
{
    dx.Check(m_checkShowAgain, m_bShowAgain);
}

void CAdvWarning::showEvent(QShowEvent* event)
{
    // Centring runs after the base handler has shown the dialog.
    platform::DataDialog::showEvent(event);
    // Centred on the screen whoever owns it.
    if (QScreen* shown = screen()) {
        // frameGeometry includes the window frame, and availableGeometry leaves out the screen's
        // reserved areas, so the whole window is centred on the usable part.
        QRect frame = frameGeometry();
        frame.moveCenter(shown->availableGeometry().center());
        move(frame.topLeft());
    }
}
