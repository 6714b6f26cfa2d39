#pragma once

#include <istream>
#include <ostream>
#include <string>

// Keyed lines of filter definition and header files: a key, ":" and a value.

// Reads on to the next line that begins with `key` (a prefix match: "LOW" also matches
// "LOWER:") and takes the number after its first ":". True when such a line was found,
// also when no number stands there (then *value is unchanged). False at the end of the
// stream, or at a "FILTER:" line, which begins the next filter of a definition file:
// a filter never takes its values from the filter after it.
template <typename T>
bool ReadValue(std::istream& in, const char* key, T* value);

// What ReadValue did with a line it read: took a number from it, found its key without
// a number after it, or passed over it.
enum class KeyedLine { Taken, NoNumber, PassedOver };

// Hears of every line ReadValue reads from the stream it listens to, in order, so that
// a reader can tell which lines of a file it could not take.
class KeyedLineListener {
public:
    virtual void OnKeyedLine(const std::string& text, KeyedLine what) = 0;

protected:
    ~KeyedLineListener() = default;
};

// From now on ReadValue tells `listener` of the lines it reads from `in`; null stops it.
// The listener must stay while ReadValue reads the stream.
void ListenToKeyedLines(std::istream& in, KeyedLineListener* listener);

// Writes "key:value" and a CR LF; the stream's good state.
template <typename T>
bool WriteValue(std::ostream& out, const char* key, const T* value);

// Store v when lo <= v < hi; otherwise keep *out and warn with the bounds.
void SetIntInRange(int* out, int v, int lo, int hi);
void SetFloatInRange(float* out, float v, float lo, float hi);
void ShowIntRangeError(int v, int lo, int hi);
void ShowFloatRangeError(double v, double lo, double hi);

// Longest line text ReadValue takes in; longer lines are passed over.
inline constexpr std::size_t kKeyedLineMax = 254;
