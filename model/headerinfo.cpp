/*
 * Loads and saves a radar header, a text file of "KEY:value" lines at the base path plus the
 * extension. Read splits the text into lines and offers each to a table that ties keys to member
 * pointers, so one loop fills every int, double and text field. Numbers the reader cannot parse
 * are kept as text, and unknown non-blank lines are kept in order. Then Read checks the counts.
 * Write rebuilds the file in a fixed key order, recomputing derived values and putting kept texts
 * back while their fields are untouched. It writes atomically and retakes the disk stamp that
 * IsChangedOnDisk compares against.
 */
#include "headerinfo.h"

#include "pathhelpers.h"
#include "streamhelpers.h"

#include "platform/core/atomicfile.h"
#include "platform/core/copyfile.h"
#include "platform/core/pathcase.h"
#include "platform/core/textfilestream.h"
#include "platform/core/textnumbers.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <new>
#include <sstream>
#include <system_error>

namespace {

// A header is a page of text; anything far larger is not one.
constexpr std::uintmax_t kMaxHeaderBytes = 1024 * 1024;

// Says which one of the three member pointers in a Field is set; the other two are null.
enum class Kind { Int, Double, Text };

// One table entry: the key with its colon, and a pointer to the member that its value goes into.
struct Field {
    const char* key;
    Kind kind;
    int KHeaderInfo::*intField;
    double KHeaderInfo::*doubleField;
    std::string KHeaderInfo::*textField;
};

// The three makers keep the kind and the non-null pointer in agreement, which the readers of the
// table rely on.
constexpr Field IntField(const char* key, int KHeaderInfo::*f)
{
    return {key, Kind::Int, f, nullptr, nullptr};
}
constexpr Field DoubleField(const char* key, double KHeaderInfo::*f)
{
    return {key, Kind::Double, nullptr, f, nullptr};
}
constexpr Field TextField(const char* key, std::string KHeaderInfo::*f)
{
    return {key, Kind::Text, nullptr, nullptr, f};
}

// The keys read, in the order they are offered each line. No key is a prefix of
// another, so a line matches at most one.
const Field kFields[] = {
    IntField("SAMPLES:", &KHeaderInfo::m_samples),
    IntField("FREQUENCY STEPS:", &KHeaderInfo::m_frequencySteps),
    IntField("RAW SIGNAL POSITION:", &KHeaderInfo::m_rawSignalPosition),
    IntField("DISTANCE FLAG:", &KHeaderInfo::m_distanceFlag),
    IntField("TIME FLAG:", &KHeaderInfo::m_timeFlag),
    IntField("PROGRAM FLAG:", &KHeaderInfo::m_programFlag),
    IntField("EXTERNAL FLAG:", &KHeaderInfo::m_externalFlag),
    DoubleField("TIME INTERVAL:", &KHeaderInfo::m_timeInterval),
    DoubleField("DISTANCE INTERVAL:", &KHeaderInfo::m_distanceInterval),
    TextField("OPERATOR:", &KHeaderInfo::m_operator),
    TextField("CUSTOMER:", &KHeaderInfo::m_customer),
    TextField("SITE:", &KHeaderInfo::m_site),
    TextField("ANTENNAS:", &KHeaderInfo::m_antennas),
    DoubleField("ANTENNA SEPARATION:", &KHeaderInfo::m_antennaSeparation),
    TextField("COMMENT:", &KHeaderInfo::m_comment),
    IntField("STACKS:", &KHeaderInfo::m_stacks),
    IntField("LAST TRACE:", &KHeaderInfo::m_lastTrace),
    DoubleField("STOP POSITION:", &KHeaderInfo::m_stopPosition),
    DoubleField("SYSTEM CALIBRATION:", &KHeaderInfo::m_systemCalibration),
    DoubleField("START POSITION:", &KHeaderInfo::m_startPosition),
    IntField("SHORT FLAG:", &KHeaderInfo::m_shortFlag),
    IntField("INTERMEDIATE FLAG:", &KHeaderInfo::m_intermediateFlag),
    IntField("LONG FLAG:", &KHeaderInfo::m_longFlag),
    DoubleField("FIXED INCREMENT:", &KHeaderInfo::m_fixedIncrement),
    IntField("FIXED MOVES UP:", &KHeaderInfo::m_fixedMovesUp),
    IntField("FIXED MOVES DOWN:", &KHeaderInfo::m_fixedMovesDown),
    DoubleField("FIXED POSITION:", &KHeaderInfo::m_fixedPosition),
    DoubleField("WHEEL CALIBRATION:", &KHeaderInfo::m_wheelCalibration),
    IntField("POSITIVE DIRECTION:", &KHeaderInfo::m_positiveDirection),
    DoubleField("QV_GPS_HEIGHT:", &KHeaderInfo::m_gpsHeight),
    TextField("UNITS:", &KHeaderInfo::m_units),
    TextField("DEPTH UNITS:", &KHeaderInfo::m_depthUnits),
    TextField("LENGTH UNITS:", &KHeaderInfo::m_lengthUnits),
    TextField("MATERIAL:", &KHeaderInfo::m_material),
};

// These four keys are not in the table: their text is kept verbatim with a present flag and
// written back unchanged, or as a default when absent.
constexpr const char* kAntennaOrientation = "ANTENNA ORIENTATION:";
constexpr const char* kPreprocessing = "PREPROCESSING:";
constexpr const char* kHigh = "HIGH:";
constexpr const char* kLow = "LOW:";

// Keys that Write produces from other values; what the file said is not kept.
const char* const kDerivedKeys[] = {
    "FREQUENCY:", "SIGNAL POSITION:", "TIMEWINDOW:", "STACK EXPONENT:", "STACKING TIME:",
};

// The only key whose bad value refuses the whole header.
constexpr const char* kSamplesKey = "SAMPLES:";

// A header as Reset leaves it: the value each field has before a file gives one.
const KHeaderInfo& ResetHeader()
{
    // The constructor calls Reset, so each field of this default header holds its reset value. It
    // is used to restore a field after an unparsable number, and to tell in KeptText whether a
    // field has changed since.
    static const KHeaderInfo reset;
    return reset;
}

// A linear search; an unknown key gives the table size, which KeptText treats as out of range.
std::size_t IndexOf(std::string_view key)
{
    for (std::size_t index = 0; index < std::size(kFields); ++index)
        if (key == kFields[index].key)
            return index;
    return std::size(kFields);
}

// substr clamps at the end, so a line shorter than the key simply fails. Matching is
// case-sensitive and only at the first column: a leading blank hides a key.
bool StartsWith(std::string_view line, std::string_view key)
{
    return line.substr(0, key.size()) == key;
}

// Texts go back on one line each; a line end inside one would split it.
std::string OneLine(const std::string& text)
{
    std::string out = text;
    for (char& c : out)
        if (c == '\n' || c == '\r')
            c = ' ';
    return out;
}

// A derived value that is no finite number is unknown, which the views and the filters
// take as 0 (no time or depth scale), and which is written as 0.
double FiniteOrUnknown(double value)
{
    // For example, a frequency from a zero calibration is 1/0, infinity, and is reported as 0.
    return std::isfinite(value) ? value : 0.0;
}

}  // namespace

KHeaderInfo::KHeaderInfo()
{
    Reset();
}

KHeaderInfo::~KHeaderInfo() = default;

// Leaves the path, the error and the stamp alone. -1 in m_fileLastTrace and m_dataTraceCount means
// not set. The emptied key lines and malformed texts make LineOf give 0 and KeptText give null
// until a Read fills them.
void KHeaderInfo::Reset()
{
    m_lastTrace = 0;
    m_gpsHeight = 0.0;
    m_distanceFlag = 0;
    m_timeFlag = 0;
    m_programFlag = 0;
    m_externalFlag = 0;
    m_extension = ".rad";
    m_samples = 0;
    m_frequencySteps = 0;
    m_rawSignalPosition = 0;
    m_timeInterval = 0.0;
    m_distanceInterval = 0.0;
    m_operator.clear();
    m_customer.clear();
    m_site.clear();
    m_antennas.clear();
    m_antennaSeparation = 0.0;
    m_comment.clear();
    m_units.clear();
    m_depthUnits.clear();
    m_lengthUnits.clear();
    m_material.clear();
    m_stacks = 0;
    m_startPosition = 0.0;
    m_stopPosition = 0.0;
    m_systemCalibration = 0.0;
    m_shortFlag = 0;
    m_intermediateFlag = 0;
    m_longFlag = 0;
    m_fixedMovesUp = 0;
    m_fixedMovesDown = 0;
    m_fixedPosition = 0.0;
    m_fixedIncrement = 0.0;
    m_wheelCalibration = 0.0;
    m_positiveDirection = 1;
    m_antennaOrientation = {};
    m_preprocessing = {};
    m_high = {};
    m_low = {};
    m_fileLastTrace = -1;
    m_otherLines.clear();
    m_keyLines.clear();
    m_malformed.clear();
    m_dataTraceCount = -1;
}

// Records the error with the file's path and the line (0 when there is none), and returns false so
// callers can return it directly.
bool KHeaderInfo::Fail(const std::string& what, int line)
{
    m_error = {what, m_pathName, line};
    return false;
}

// The path is built from the extension in place before Reset.
bool KHeaderInfo::Read(const std::string& basePath)
{
    m_pathName = platform::ResolvePathCase(basePath + m_extension);
    Reset();
    m_error.Clear();
    // Taken before the file is read: a change made meanwhile is seen before a Write.
    m_stamp = platform::FileStamp::Take(m_pathName);
    try {
        return ReadFile();
    } catch (const std::bad_alloc&) {
        Reset();
        return Fail("not enough memory to read the file", 0);
    }
}

bool KHeaderInfo::ReadFile()
{
    std::error_code ec;
    const std::filesystem::path path(m_pathName);
    // The error_code overloads keep filesystem errors from throwing; a missing file or a folder is
    // reported as not openable.
    if (!std::filesystem::is_regular_file(path, ec))
        return Fail("the file cannot be opened", 0);
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec)
        return Fail("the file cannot be read", 0);
    // Checked before the buffer is allocated, so a huge file never reaches memory.
    if (size > kMaxHeaderBytes)
        return Fail("the file is too large for a header file (" + std::to_string(size) + " bytes)", 0);
    platform::TextFileStream in;
    if (!in.Open(m_pathName, kMaxHeaderBytes))
        return Fail("the file cannot be opened", 0);
    // The text is shorter than the file by a byte-order mark, when one is there.
    std::string text(static_cast<std::size_t>(size), '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    if (in.bad())
        return Fail("the file cannot be read", 0);
    // gcount trims the buffer to what was actually read.
    text.resize(static_cast<std::size_t>(in.gcount()));

    // One slot per table entry: the line of the last valid value (0 for none) and the text of a
    // value that did not parse.
    m_keyLines.assign(std::size(kFields), 0);
    m_malformed.assign(std::size(kFields), std::string());
    int lineNumber = 0;
    std::size_t pos = 0;
    // A last line without a newline is still read; pos = end + 1 then passes the text size and
    // ends the loop. Trailing carriage returns are stripped so CRLF files read the same.
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        std::string_view line(text.data() + pos, end - pos);
        pos = end + 1;
        ++lineNumber;
        while (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);

        bool known = false;
        // A repeated key overwrites: the last line with that key decides the field, its line
        // number and its kept text.
        for (std::size_t index = 0; index < std::size(kFields); ++index) {
            const Field& field = kFields[index];
            if (!StartsWith(line, field.key))
                continue;
            known = true;
            const std::string_view value = line.substr(std::string_view(field.key).size());
            if (field.kind == Kind::Text) {
                // Everything after the colon, leading blanks included, so a rewrite reproduces it.
                this->*field.textField = std::string(value);
                break;
            }
            // A key with nothing after it says nothing. One followed by text that is
            // not a number (or one that does not fit) leaves its field at the reset
            // value, and a rewrite keeps the line as it was; only the samples per
            // trace, without which no trace can be shown, refuse the header.
            if (platform::TrimBlanks(value).empty())
                break;
            int intValue = 0;
            double doubleValue = 0.0;
            // The parsers return the number of characters used; 0 means no number. For fields
            // other than the samples, text after a number is ignored and not kept: "12 ns" reads
            // as 12 and is written back as 12.
            const std::size_t used = field.kind == Kind::Int ? platform::ParseInt(value, intValue)
                                                              : platform::ParseDouble(value, doubleValue);
            const bool parsed = used > 0;
            const std::string key = field.key;
            // The samples per trace are taken only as a number alone: "5x2" is no count
            // of 5.
            if (parsed && key == kSamplesKey && !platform::TrimBlanks(value.substr(used)).empty()) {
                Reset();
                return Fail("\"" + key + "\" is followed by \"" +
                                std::string(platform::TrimBlanks(value).substr(0, 40)) + "\", which is not a number alone",
                            lineNumber);
            }
            if (!parsed) {
                if (key == kSamplesKey) {
                    Reset();
                    return Fail("\"" + key + "\" is not followed by a number that fits", lineNumber);
                }
                // Restoring the reset value also undoes a good value from an earlier line with the
                // same key.
                if (field.kind == Kind::Int)
                    this->*field.intField = ResetHeader().*field.intField;
                else
                    this->*field.doubleField = ResetHeader().*field.doubleField;
                m_keyLines[index] = 0;
                m_malformed[index] = std::string(value);
                break;
            }
            if (field.kind == Kind::Int)
                this->*field.intField = intValue;
            else
                this->*field.doubleField = doubleValue;
            m_malformed[index].clear();
            m_keyLines[index] = lineNumber;
            break;
        }
        if (known)
            continue;
        if (StartsWith(line, kAntennaOrientation))
            m_antennaOrientation = {true, std::string(line.substr(std::string_view(kAntennaOrientation).size()))};
        else if (StartsWith(line, kPreprocessing))
            m_preprocessing = {true, std::string(line.substr(std::string_view(kPreprocessing).size()))};
        else if (StartsWith(line, kHigh))
            m_high = {true, std::string(line.substr(std::string_view(kHigh).size()))};
        else if (StartsWith(line, kLow))
            m_low = {true, std::string(line.substr(std::string_view(kLow).size()))};
        else {
            // Derived keys are dropped because Write recomputes them, and blank lines are dropped.
            // Any other line goes to m_otherLines and is written after the known keys, in file
            // order.
            bool derived = false;
            for (const char* key : kDerivedKeys)
                derived = derived || StartsWith(line, key);
            if (!derived && !platform::TrimBlanks(line).empty())
                m_otherLines.emplace_back(line);
        }
    }

    // Counts that no sample file can match, or that would overflow what is derived
    // from them, are refused here rather than met later as wrong sizes.
    std::string problem;
    int problemLine = 0;
    // Widened so that samples times stacks cannot overflow in the check itself. For example, 1024
    // samples and 3,000,000 stacks give about 3.07e9, above INT_MAX, and are refused.
    const long long samples = m_samples;
    // A "SAMPLES:" line with nothing after it never sets its line number, so it is reported as no
    // such line.
    if (LineOf("SAMPLES:") == 0) {
        problem = "no \"SAMPLES:\" line";
    } else if (samples < 1 || samples > kMaxSamples) {
        problem = "samples per trace " + std::to_string(samples) + " out of range 1 to " + std::to_string(kMaxSamples);
        problemLine = LineOf("SAMPLES:");
    } else if (m_lastTrace < 0) {
        problem = "trace count " + std::to_string(m_lastTrace) + " out of range";
        problemLine = LineOf("LAST TRACE:");
    } else if (m_stacks < 0 || samples * m_stacks > INT_MAX) {
        problem = "stack count " + std::to_string(m_stacks) + " out of range";
        problemLine = LineOf("STACKS:");
    } else if (m_frequencySteps < 0) {
        problem = "frequency steps " + std::to_string(m_frequencySteps) + " out of range";
        problemLine = LineOf("FREQUENCY STEPS:");
    }
    if (!problem.empty()) {
        // No half-checked header remains after a refusal.
        Reset();
        return Fail(problem, problemLine);
    }
    return true;
}

// Returns the kept text only while the field still holds what the reader left there. The pointer
// points into m_malformed and stays valid until the next Read or Reset.
const std::string* KHeaderInfo::KeptText(std::string_view key) const
{
    const std::size_t index = IndexOf(key);
    if (index >= m_malformed.size() || m_malformed[index].empty())
        return nullptr;
    // Kept while the field holds what the reader left in it; a value set since wins.
    const Field& field = kFields[index];
    bool unchanged = false;
    // The trace count may also have been filled from the data by TakeTraceCountFromData and still
    // counts as the reader's. Text fields never get a kept entry.
    if (field.intField == &KHeaderInfo::m_lastTrace)
        unchanged = m_lastTrace == 0 || (m_dataTraceCount >= 0 && m_lastTrace == m_dataTraceCount);
    else if (field.kind == Kind::Int)
        unchanged = this->*field.intField == ResetHeader().*field.intField;
    else if (field.kind == Kind::Double)
        unchanged = this->*field.doubleField == ResetHeader().*field.doubleField;
    return unchanged ? &m_malformed[index] : nullptr;
}

// Acts only when the header gave 0 or no count. Recording the count lets KeptText still treat it
// as unchanged.
void KHeaderInfo::TakeTraceCountFromData(int traces)
{
    if (m_lastTrace != 0 || traces < 0)
        return;
    m_lastTrace = traces;
    m_dataTraceCount = traces;
}

// Gives 0 when the key is unknown, had no line, had only a bad value, or when no Read has filled
// the line numbers.
int KHeaderInfo::LineOf(std::string_view key) const
{
    for (std::size_t index = 0; index < std::size(kFields) && index < m_keyLines.size(); ++index)
        if (key == kFields[index].key)
            return m_keyLines[index];
    return 0;
}

bool KHeaderInfo::Write()
{
    m_error.Clear();
    // After LimitTraceCount shortened the count, the file's own count is written, so a save does
    // not shrink the header.
    const int lastTrace = m_fileLastTrace >= 0 ? m_fileLastTrace : m_lastTrace;
    // A stop position written as "inf" would make the header one that no longer opens.
    if (m_timeFlag != 0 || m_distanceFlag != 0) {
        // The time interval wins when both flags are set. For example, 1000 traces at 0.05 from a
        // start of 2 give a stop of 52. This is updated even if the missing-path check below then
        // fails.
        const double stop = lastTrace * (m_timeFlag != 0 ? m_timeInterval : m_distanceInterval) + m_startPosition;
        if (std::isfinite(stop))
            m_stopPosition = stop;
    }
    if (m_pathName.empty())
        return Fail("the header has no file name", 0);

    std::ostringstream out;
    // A number the file had in a form the reader could not take goes back as it was.
    auto writeInt = [&](std::ostream& o, const char* key, int value) {
        if (const std::string* kept = KeptText(key))
            return WriteKeyString(o, key, *kept);
        return WriteKeyInt(o, key, value);
    };
    auto writeDouble = [&](std::ostream& o, const char* key, double value) {
        if (const std::string* kept = KeptText(key))
            return WriteKeyString(o, key, *kept);
        return WriteKeyDouble(o, key, value);
    };
    auto writeDoublePrec = [&](std::ostream& o, const char* key, double value, int decimals) {
        if (const std::string* kept = KeptText(key))
            return WriteKeyString(o, key, *kept);
        return WriteKeyDoublePrec(o, key, value, decimals);
    };
    writeInt(out, "SAMPLES:", m_samples);
    WriteKeyDouble(out, "FREQUENCY:", GetSamplingFrequency());
    writeInt(out, "FREQUENCY STEPS:", m_frequencySteps);
    WriteKeyDouble(out, "SIGNAL POSITION:", GetSignalPosition());
    writeInt(out, "RAW SIGNAL POSITION:", m_rawSignalPosition);
    writeInt(out, "DISTANCE FLAG:", m_distanceFlag);
    writeInt(out, "TIME FLAG:", m_timeFlag);
    writeInt(out, "PROGRAM FLAG:", m_programFlag);
    writeInt(out, "EXTERNAL FLAG:", m_externalFlag);
    writeDouble(out, "TIME INTERVAL:", m_timeInterval);
    writeDouble(out, "DISTANCE INTERVAL:", m_distanceInterval);
    WriteKeyString(out, "OPERATOR:", OneLine(m_operator));
    WriteKeyString(out, "CUSTOMER:", OneLine(m_customer));
    WriteKeyString(out, "SITE:", OneLine(m_site));
    WriteKeyString(out, "ANTENNAS:", OneLine(m_antennas));
    WriteKeyString(out, kAntennaOrientation,
                   m_antennaOrientation.present ? m_antennaOrientation.text : std::string("NOT VALID FIELD"));
    writeDouble(out, "ANTENNA SEPARATION:", m_antennaSeparation);
    WriteKeyString(out, "COMMENT:", OneLine(m_comment));
    WriteKeyDouble(out, "TIMEWINDOW:", GetTimeWindow());
    writeInt(out, "STACKS:", m_stacks);
    WriteKeyInt(out, "STACK EXPONENT:", GetStackExponent());
    WriteKeyDouble(out, "STACKING TIME:", GetStackingTime());
    writeInt(out, "LAST TRACE:", lastTrace);
    writeDouble(out, "STOP POSITION:", m_stopPosition);
    writeDoublePrec(out, "SYSTEM CALIBRATION:", m_systemCalibration, 10);
    writeDouble(out, "START POSITION:", m_startPosition);
    writeInt(out, "SHORT FLAG:", m_shortFlag);
    writeInt(out, "INTERMEDIATE FLAG:", m_intermediateFlag);
    writeInt(out, "LONG FLAG:", m_longFlag);
    // Absent preprocessing, high and low lines are written as 0.
    for (const auto& [key, kept] : {std::pair{kPreprocessing, &m_preprocessing}, std::pair{kHigh, &m_high},
                                    std::pair{kLow, &m_low}}) {
        if (kept->present)
            WriteKeyString(out, key, kept->text);
        else
            WriteKeyInt(out, key, 0);
    }
    writeDouble(out, "FIXED INCREMENT:", m_fixedIncrement);
    writeInt(out, "FIXED MOVES UP:", m_fixedMovesUp);
    writeInt(out, "FIXED MOVES DOWN:", m_fixedMovesDown);
    writeDouble(out, "FIXED POSITION:", m_fixedPosition);
    writeDouble(out, "WHEEL CALIBRATION:", m_wheelCalibration);
    writeInt(out, "POSITIVE DIRECTION:", m_positiveDirection);
    // The unit and material lines appear only when they have text, so a header without them stays
    // without them.
    if (!m_units.empty())
        WriteKeyString(out, "UNITS:", OneLine(m_units));
    if (!m_depthUnits.empty())
        WriteKeyString(out, "DEPTH UNITS:", OneLine(m_depthUnits));
    if (!m_lengthUnits.empty())
        WriteKeyString(out, "LENGTH UNITS:", OneLine(m_lengthUnits));
    if (!m_material.empty())
        WriteKeyString(out, "MATERIAL:", OneLine(m_material));
    writeDouble(out, "QV_GPS_HEIGHT:", m_gpsHeight);
    // An empty key writes each unknown line as it was read.
    for (const std::string& line : m_otherLines)
        WriteKeyString(out, "", line);
    // Catches any formatting failure of the in-memory stream before the file on disk is touched.
    if (!out)
        return Fail("cannot format the header", 0);

    std::string error;
    const std::string path = platform::ResolvePathCase(m_pathName);
    // The old file is replaced only by a complete new one. The stamp is then retaken so this save
    // is not later seen as a change made by something else.
    if (!platform::WriteFileAtomically(path, out.str(), &error))
        return Fail(error, 0);
    m_stamp = platform::FileStamp::Take(path);
    return true;
}

bool KHeaderInfo::IsChangedOnDisk() const
{
    // False when no path has been set.
    return !m_pathName.empty() && m_stamp.IsChangedOnDisk(platform::ResolvePathCase(m_pathName));
}

bool KHeaderInfo::CopyToFolder(const std::string& folder)
{
    m_error.Clear();
    // The source is found without regard to case; an empty result means no such file.
    const std::string source = platform::FindPathNoCase(m_pathName);
    if (m_pathName.empty() || source.empty())
        return Fail("cannot find " + m_pathName, 0);
    // Copies the file on disk under its own name and extension, not the values held in memory.
    std::string target = platform::NormalizeSeparators(folder);
    if (!target.empty() && target.back() != '/')
        target += '/';
    target = platform::ResolvePathCase(target + GetNameExtOfPath(m_pathName));
    std::string error;
    if (!platform::CopyFile(source, target, false, &error))
        return Fail(error, 0);
    return true;
}

void KHeaderInfo::LimitTraceCount(int traces)
{
    // Only shrinks the count. The file's count is saved once, so repeated limits keep it: 1000
    // limited to 500, then to 300, leaves 1000 for Write and 300 for use.
    if (traces < 0 || traces >= m_lastTrace)
        return;
    if (m_fileLastTrace < 0)
        m_fileLastTrace = m_lastTrace;
    m_lastTrace = traces;
}

std::string KHeaderInfo::GetPathName() const
{
    return m_pathName;
}

int KHeaderInfo::GetSamples() const
{
    return m_samples;
}

double KHeaderInfo::GetTraceInterval() const
{
    // A non-zero time flag selects the time interval; otherwise the distance interval is used.
    return m_timeFlag != 0 ? m_timeInterval : m_distanceInterval;
}

double KHeaderInfo::GetSamplingFrequency() const
{
    if (m_frequencySteps == 0)
        return 0.0;
    // Without a calibration the frequency is unknown, as without steps.
    return FiniteOrUnknown(1.0 / (m_frequencySteps * m_systemCalibration));
}

// 32767 marks position zero. For example, raw 33767 with a calibration of 0.001 gives -1.0.
double KHeaderInfo::GetSignalPosition() const
{
    // In double: the raw position may be any 32-bit value.
    return FiniteOrUnknown(-((static_cast<double>(m_rawSignalPosition) - 32767.0) * m_systemCalibration));
}

int KHeaderInfo::GetStackExponent() const
{
    // No logarithm of a negative count: such a header is refused on reading, and a
    // count set later gives the exponent of no stacking.
    if (m_stacks <= 0)
        return -1;
    // The 0.5 keeps exact powers of two from rounding down, and the cast truncates. So 8 stacks
    // give floor(log2 8.5) = 3, 1 stack gives 0, and 12 stacks give 3.
    return static_cast<int>(std::log(m_stacks + 0.5) / std::log(2.0));
}

// For example, 32 stacks of 512 samples give 16384 / 1e5 = 0.16384.
double KHeaderInfo::GetStackingTime() const
{
    // The product of two counts that Read keeps within 32 bits.
    return static_cast<double>(static_cast<long long>(m_stacks) * m_samples) / 1e5;
}

// For example, a calibration of 0.0001, 1 step and 512 samples give a time window of 51.2.
double KHeaderInfo::GetTimeWindow() const
{
    return FiniteOrUnknown(m_systemCalibration * 1000.0 * m_frequencySteps * m_samples);
}

// Takes the leading number of the antennas text, so "250 MHz" gives 250.
double KHeaderInfo::GetAntennaFrequency() const
{
    double frequency = 0.0;
    platform::ParseDouble(m_antennas, frequency);
    return frequency;
}

// Fills the summary from the in-memory count, which may be limited, rather than the file's count.
void KHeaderInfo::GetMeasureInfo(MeasureInfo& info) const
{
    info.samples = m_samples;
    info.traces = m_lastTrace;
    info.samplingFrequency = GetSamplingFrequency();
    info.antennaFrequency = GetAntennaFrequency();
    info.antennaSeparation = m_antennaSeparation;
    // The interval of the kind that intervalFlag names.
    info.traceInterval = GetTraceInterval();
    info.intervalFlag = m_timeFlag;
}
