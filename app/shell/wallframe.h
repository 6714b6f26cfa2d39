#pragma once

#include <QObject>
#include <QPixmap>

class QMdiArea;
class QPainter;
class QRect;
class QWidget;

// Paints the MDI area's background: the program's picture centred on grey.
class CWallFrame : public QObject {
    Q_OBJECT
public:
    // Takes over the painting of `client`'s background; `client` owns the object.
    explicit CWallFrame(QMdiArea* client);

    // Fills `clip` grey and draws the picture centred in the client rectangle.
    void PaintBackground(QPainter& dc, const QRect& clip) const;
    const QPixmap& Bitmap() const { return m_bitmap; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnPaint(const QRect& clip);

    QWidget* m_pViewport;
    QPixmap m_bitmap;
};
