#pragma once

#include <QComboBox>

#include <cstdint>
#include <vector>

class QPainter;
class QRect;

// A drop-down list whose items show their text on the left and a swatch of their own
// colour in the right half, in the list and in the closed box alike.
class CColorComboBox : public QComboBox {
    Q_OBJECT

public:
    explicit CColorComboBox(QWidget* parent = nullptr);
    ~CColorComboBox() override;

    // Appends an item; text is bytes as the program holds them, colour 0x00BBGGRR.
    void AddColorItem(const char* text, std::uint32_t colour);
    // Draws item `index` into `rect`, highlighted when selected.
    void DrawItem(QPainter& painter, const QRect& rect, int index, bool selected) const;

    std::vector<std::uint32_t> m_colors;  // one per item, in item order

protected:
    void paintEvent(QPaintEvent* event) override;
};
