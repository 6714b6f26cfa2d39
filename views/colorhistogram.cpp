/*
 * Tallies colours in a fixed table filled in the order the colours first appear; both counting and
 * picking the winner scan the table linearly.
 */
#include "colorhistogram.h"

void ColorHistogram::Add(QRgb colour)
{
    if (colour == 0)
        return;
    for (Entry& e : m_entries) {
        if (e.colour == colour) {
            ++e.count;
            return;
        }
        if (e.colour == 0) {
            e.colour = colour;
            e.count = 1;
            return;
        }
    }
}

QRgb ColorHistogram::GetMostFrequent() const
{
    const Entry* best = nullptr;
    // The strict greater-than keeps the earliest entry when two counts tie.
    for (const Entry& e : m_entries)
        if (e.count > 0 && (!best || e.count > best->count))
            best = &e;
    return best ? best->colour : 0;
}
