#pragma once

#include "platformapi.h"

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <istream>
#include <memory>
#include <streambuf>
#include <string>

namespace platform {

// The text of a survey file as every reader sees it, whatever editor or system wrote it:
// a UTF-8 byte-order mark at the start (Windows editors write one) is passed over, and a
// CR that no LF follows (old Macintosh tools end lines so) reads as LF. Every other byte
// passes unchanged, CR LF included, so a reader that splits at LF, skips to the next LF
// or counts LFs sees the same lines in all three kinds of file.
//
// Positions (tellg, seekg, pubseekoff) count the text's bytes: the first byte after the
// mark is position 0, so seeking to 0 never lands inside the mark and a line counted
// from 0 is the file's line. A CR becomes an LF in place, so past the mark a position is
// the file's byte offset less the mark's length.
class PLATFORM_API TextStreamBuffer : public std::streambuf {
public:
    // Bytes read from the source at a time: more than a file stream buffers, so the
    // file stream reads them straight into the chunk.
    static constexpr std::size_t kChunkBytes = 64 * 1024;

    // Reads `source` (not owned; may be null for no text) from its current position,
    // which is taken as the start of the file.
    explicit TextStreamBuffer(std::streambuf* source = nullptr);
    TextStreamBuffer(const TextStreamBuffer&) = delete;
    TextStreamBuffer& operator=(const TextStreamBuffer&) = delete;

    // Starts over on another source.
    void Attach(std::streambuf* source);

protected:
    int_type underflow() override;
    pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode which) override;
    pos_type seekpos(pos_type pos, std::ios_base::openmode which) override;

private:
    // Reads the first chunk when nothing was read yet, which tells whether a mark is
    // there; false when the source could not be read.
    bool CheckMark();
    // The source's position of the next byte to be read from this buffer.
    std::streamoff SourcePosition() const;

    std::streambuf* m_source = nullptr;
    std::unique_ptr<char[]> m_chunk;  // kChunkBytes
    std::streamoff m_chunkStart = 0;  // the source's position of m_chunk[0]
    std::streamoff m_markBytes = 0;
    bool m_markChecked = false;
};

// A text file opened for reading through TextStreamBuffer; the readers of the survey
// formats and the filter definition files open their files with it.
class PLATFORM_API TextFileStream : public std::istream {
public:
    TextFileStream();
    TextFileStream(const TextFileStream&) = delete;
    TextFileStream& operator=(const TextFileStream&) = delete;
    ~TextFileStream() override;

    // Opens `path` as OpenRegularFile does (a regular file of at most maxBytes, 0: any
    // size; `error` says why not) and starts reading it at its text.
    bool Open(const std::string& path, std::uintmax_t maxBytes = 0, std::string* error = nullptr);
    bool IsOpen() const { return m_file.is_open(); }

private:
    std::ifstream m_file;
    TextStreamBuffer m_text;
};

}  // namespace platform
