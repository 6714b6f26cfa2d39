#pragma once

#include <QRgb>

#include <array>

// Counts the colours met in the 17 x 17 window around a click of the site map's pick
// buffer; the most frequent one names what was clicked.
class ColorHistogram {
public:
    static constexpr int kWindow = 17;
    static constexpr int kEntries = kWindow * kWindow;

    struct Entry {
        int count = 0;
        QRgb colour = 0;
    };

    // The entry of the colour counts one more; a new colour takes the first empty entry.
    // Colour 0 marks an empty entry, so it is never counted; a full table ignores new
    // colours.
    void Add(QRgb colour);
    // The colour of the first entry with the largest count; 0 when nothing was counted.
    QRgb GetMostFrequent() const;

    std::array<Entry, kEntries> m_entries{};
};
