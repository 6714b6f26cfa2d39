#pragma once

#include "platformapi.h"

#include <string>

namespace platform {

// Why a file could not be read or written: the text the user is told, the file, and the
// line of it at fault where one is known. Every reader and writer of the model and the
// filter engine holds one for its last failure; an empty message means none.
struct FileError {
    std::string message;
    std::string file;
    int line = 0;  // from 1; 0 when no line is to blame or none is known

    bool IsEmpty() const { return message.empty(); }
    // What is wrong, after the line it is on where one is known: "line 12: ...".
    std::string Reason() const { return line > 0 ? "line " + std::to_string(line) + ": " + message : message; }
    void Clear() { *this = FileError(); }
};

// Where the failures of file work go that the user must see. The model never shows a
// box itself: whoever asks it to load passes a reporter and so decides. Errors come
// with the caption "Error", warnings with "Warning", refusals of a request in the
// application's own name.
class PLATFORM_API FileErrorReporter {
public:
    enum class Kind { Error, Warning, Refusal };

    virtual ~FileErrorReporter();
    virtual void Report(const FileError& error, Kind kind) = 0;

    void Error(const std::string& message, const std::string& file = {}, int line = 0);
    void Warning(const std::string& message, const std::string& file = {}, int line = 0);
    void Refusal(const std::string& message);
};

// A reader behind an interface that passes no reporter (the filter library's exports)
// tells what it could not read of a file it otherwise read to the reporter of the
// innermost scope its caller opened; without a scope nobody hears it. Scopes nest and
// end in the reverse order.
class PLATFORM_API ReportScope {
public:
    explicit ReportScope(FileErrorReporter& reporter);
    ~ReportScope();
    ReportScope(const ReportScope&) = delete;
    ReportScope& operator=(const ReportScope&) = delete;
    // The reporter of the innermost scope; null without one.
    static FileErrorReporter* Current();

private:
    FileErrorReporter* m_reporter;
    ReportScope* m_outer;
};

// Errors and refusals go on to another reporter; warnings are not told: for files read
// again, or read only to be copied, whose warnings are told elsewhere.
class PLATFORM_API QuietWarningsReporter : public FileErrorReporter {
public:
    explicit QuietWarningsReporter(FileErrorReporter& inner) : m_inner(&inner) {}
    void Report(const FileError& error, Kind kind) override;

private:
    FileErrorReporter* m_inner;
};

// The program's reporter: a message box with the error's message.
PLATFORM_API FileErrorReporter& MessageBoxReporter();
// The program's reporter for files it reads again (a profile moved to its copy, a
// project put back as it was): errors and refusals as MessageBoxReporter shows them;
// warnings, told when the files were first read, are not told again.
PLATFORM_API FileErrorReporter& RereadReporter();

}  // namespace platform
