#pragma once

#include <cstdint>
#include <istream>
#include <ostream>
#include <string>
#include <string_view>

// Lines of the survey text files: a key that carries its own separator ("SAMPLES:",
// "START_Y: ") immediately followed by a value. Streams are opened in binary mode;
// the writers end every line with CR LF and flush, the readers accept LF and CR LF.
// Numbers never go through the stream's locale.
//
// The writers return the stream's good state, so a failed write reaches the caller.

bool WriteKeyInt(std::ostream& out, std::string_view key, const std::int32_t& value);
bool WriteKeyInt(std::ostream& out, std::string_view key, const std::uint32_t& value);
bool WriteKeyFloat(std::ostream& out, std::string_view key, const float& value);
// "%-13.3f": three decimals, left-aligned in 13 columns.
bool WriteKeyDouble(std::ostream& out, std::string_view key, const double& value);
// "%-13.<decimals>f".
bool WriteKeyDoublePrec(std::ostream& out, std::string_view key, const double& value, int decimals);
bool WriteKeyString(std::ostream& out, std::string_view key, const std::string& value);

// The number readers never compare the key: they pass over length(key) characters
// (stopping early after a line feed), read the number after any white space (blank
// lines included) and then skip the white space after it. When no number stands
// there, or it does not fit the type, the stream is left in its fail state and
// `value` is unchanged.
void ReadKeyInt(std::istream& in, std::string_view key, std::int32_t& value);
void ReadKeyFloat(std::istream& in, std::string_view key, float& value);
void ReadKeyDouble(std::istream& in, std::string_view key, double& value);

// The rest of the line (at most 255 characters are kept; a longer line is consumed
// whole) without its first length(key) characters, cut to 60 characters, trailing
// white space removed; leading white space after the key stays. At the end of the
// stream `value` is unchanged and the stream fails.
void ReadKeyString(std::istream& in, std::string_view key, std::string& value);

// Passes over the rest of the current line, then SkipSpaces.
void SkipLine(std::istream& in);
// Passes over white space (blank, tab, CR, LF, VT, FF) while the stream is good.
void SkipSpaces(std::istream& in);
