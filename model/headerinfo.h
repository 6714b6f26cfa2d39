#pragma once

#include "filters/tracefx.h"
#include "platform/core/fileerror.h"
#include "platform/core/filestamp.h"

#include <string>
#include <string_view>
#include <vector>

// The ".rad" header of one profile: samples per trace, traces, sampling, intervals,
// antennas, positions and free texts, with the values derived from them. Texts are
// the file's bytes, unchanged.
class KHeaderInfo {
public:
    // Bounds on the counts a header may give; beyond them no sample file of the
    // profile could be mapped (or a derived value would not fit its type).
    static constexpr int kMaxSamples = 65536;

    KHeaderInfo();
    KHeaderInfo(const KHeaderInfo&) = default;
    KHeaderInfo& operator=(const KHeaderInfo&) = default;
    virtual ~KHeaderInfo();

    void Reset();

    // Reads basePath + ".rad" (the name matched as Windows would). False, with every
    // value reset and GetError() saying why (and on which line), when the file cannot
    // be opened, has no "SAMPLES:" line or no number of samples that fits, or gives
    // counts out of range. Any other key followed by no number that fits leaves its
    // field at the reset value, and Write keeps that line as the file had it while the
    // field is not set otherwise. Values derived from the others that would not be
    // finite numbers (no "SYSTEM CALIBRATION:", say) do not refuse the header: they
    // count as unknown.
    [[nodiscard]] bool Read(const std::string& basePath);
    // Rewrites the file at m_pathName. The lines this class does not interpret are
    // kept after the ones it writes. The old file is replaced only once the new one
    // is complete; false when that fails (then the file is left as it was). Every
    // value written reads back: a derived value that is unknown is written as 0, and a
    // stop position that would not be a finite number keeps the value read.
    [[nodiscard]] bool Write();
    // The data file holds fewer traces than "LAST TRACE:" names: the profile has only
    // those (m_lastTrace := traces), while a rewrite keeps the file's own count.
    void LimitTraceCount(int traces);
    // A header without a trace count (none, 0, or none that could be read) takes the
    // data file's; a count that could not be read is still written back as it was.
    void TakeTraceCountFromData(int traces);
    // Copies the file at m_pathName into `folder` under its own name, replacing a
    // file there; false when the copy fails or would copy the file onto itself.
    [[nodiscard]] bool CopyToFolder(const std::string& folder);

    // True when another program created or changed the file at m_pathName since the
    // last Read or Write; Write would then replace what that program wrote.
    bool IsChangedOnDisk() const;

    std::string GetPathName() const;
    int GetSamples() const;
    double GetTraceInterval() const;
    // The derived values are 0 (unknown) where they would not be finite numbers.
    double GetSamplingFrequency() const;
    double GetSignalPosition() const;
    int GetStackExponent() const;
    double GetStackingTime() const;
    double GetTimeWindow() const;
    double GetAntennaFrequency() const;
    void GetMeasureInfo(MeasureInfo& info) const;

    // Why the last Read, Write or CopyToFolder failed, with the file and the line it
    // concerns; empty after a success.
    const platform::FileError& GetError() const { return m_error; }

    int m_lastTrace;
    double m_gpsHeight;
    int m_distanceFlag;
    int m_timeFlag;
    int m_programFlag;
    int m_externalFlag;
    std::string m_extension;
    int m_samples;
    int m_frequencySteps;
    int m_rawSignalPosition;
    double m_timeInterval;
    double m_distanceInterval;
    std::string m_operator;
    std::string m_customer;
    std::string m_site;
    std::string m_antennas;
    double m_antennaSeparation;
    std::string m_comment;
    std::string m_units;
    std::string m_depthUnits;
    std::string m_lengthUnits;
    std::string m_material;
    int m_stacks;
    double m_startPosition;
    double m_stopPosition;
    double m_systemCalibration;
    int m_shortFlag;
    int m_intermediateFlag;
    int m_longFlag;
    int m_fixedMovesUp;
    int m_fixedMovesDown;
    double m_fixedPosition;
    double m_fixedIncrement;
    double m_wheelCalibration;
    int m_positiveDirection;
    std::string m_pathName;

private:
    struct KeptValue {
        bool present = false;
        std::string text;
    };

    bool Fail(const std::string& what, int line);
    // Read's work on m_pathName, once the values are reset.
    bool ReadFile();
    // The line the key's value was read from (1 for the first), 0 when none was.
    int LineOf(std::string_view key) const;
    // The text after `key` on the line the reader could not take as a number, while the
    // field still holds what the reader left in it; null otherwise.
    const std::string* KeptText(std::string_view key) const;

    // Values written with a fixed text unless the file had its own, which is kept.
    KeptValue m_antennaOrientation;
    KeptValue m_preprocessing;
    KeptValue m_high;
    KeptValue m_low;
    // The trace count the file gave, kept by LimitTraceCount for Write; -1 when
    // m_lastTrace is the count to write.
    int m_fileLastTrace = -1;
    // Lines of keys this class does not know, in file order.
    std::vector<std::string> m_otherLines;
    // The line each key of the read list was last read from, in that list's order.
    std::vector<int> m_keyLines;
    // In the same order: what followed a key where no number could be read; empty
    // where one was (or the key was absent).
    std::vector<std::string> m_malformed;
    // The trace count TakeTraceCountFromData gave; -1 when none.
    int m_dataTraceCount = -1;

    platform::FileError m_error;
    platform::FileStamp m_stamp;  // the file as the last Read read it or the last Write wrote it
};
