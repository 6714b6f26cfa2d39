#pragma once

#include "platformapi.h"

#include <cstddef>
#include <istream>
#include <string>

namespace platform {

enum class LineStatus {
    Ok,       // a whole line is in `line`
    TooLong,  // the line had more than maxChars characters: `line` holds the first
              // maxChars, the rest of the line was consumed
    End,      // nothing left to read
};

// Reads one line of a text file written on Windows or Unix: LF or CR LF ends it, and
// neither is kept. Never reads past the line end, and a long line costs no memory beyond
// maxChars. Files are read through TextFileStream (textfilestream.h), which passes over
// a byte-order mark and gives a CR that ends a line alone as LF.
PLATFORM_API LineStatus ReadLine(std::istream& in, std::string& line, std::size_t maxChars);

}  // namespace platform
