#pragma once

#include "platformapi.h"

#include <string>
#include <string_view>

class QString;

namespace platform {

// The one conversion between text bytes of the files and settings (names, titles, marker
// comments, type names) and the text that widgets show and edit.
//
// Files made on Windows hold Windows-1252; files from other tools and the program's own
// texts may hold UTF-8. Bytes that are valid UTF-8 read as UTF-8, any others as
// Windows-1252 (its five unassigned bytes as the control characters of the same number),
// so every byte sequence reads as some text.

PLATFORM_API bool IsUtf8(std::string_view bytes);

PLATFORM_API QString DecodeText(std::string_view bytes);

// New or changed text as bytes for the files: Windows-1252, the code page the files use,
// when it holds every character and its bytes read back as the same text; otherwise
// UTF-8, so that no typed character is lost or replaced. DecodeText(EncodeText(t)) == t.
PLATFORM_API std::string EncodeText(const QString& text);

// The bytes of a text the user may have edited: `original` itself, byte for byte, while
// `shown` is still what DecodeText(original) gave; otherwise EncodeText(shown).
PLATFORM_API std::string EditedText(const std::string& original, const QString& shown);

}  // namespace platform
