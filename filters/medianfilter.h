#pragma once

#include "gridfilter.h"

#include <memory>

// "Median": the median of each sample's square neighbourhood; for an even count the
// upper of the two middle values.
class CMedianFilter : public CGridFilter {
public:
    // The values of one window in ascending order; equal values keep the order in which
    // they came. Insertion and removal shift the tail, so no window is sorted from scratch.
    class SortedWindow {
    public:
        explicit SortedWindow(int n);
        SortedWindow(const SortedWindow&) = delete;
        SortedWindow& operator=(const SortedWindow&) = delete;
        ~SortedWindow();

        void Reserve(int n);
        void Clear() { m_nCount = 0; }
        // The k-th smallest value held.
        float At(int k) const { return m_pData[k]; }
        int Count() const { return m_nCount; }
        // Goes after every equal value already held.
        void Insert(float v);
        // Takes out the first value that compares equal to v; nothing when there is none.
        void Remove(float v);

    private:
        std::unique_ptr<float[]> m_pData;
        int m_nCount = 0;
        int m_nCapacity = 0;
    };

    CMedianFilter() = default;
    CMedianFilter(const CMedianFilter&) = default;
    CMedianFilter& operator=(const CMedianFilter&) = default;
    ~CMedianFilter() override = default;

    const char* GetName() const override;
    int GetType() const override;
    bool Apply(const float* src, float* dst, const MeasureInfo* info) override;
    // The output traces [first, end) of the block `info` describes, into dst (trace
    // `first` first), from src, which holds the block's traces from `srcFirst` on, at
    // least those the windows of these outputs cover.
    void ApplyTraces(const float* src, std::size_t srcFirst, float* dst, const MeasureInfo* info, std::size_t first,
                     std::size_t end);
};
