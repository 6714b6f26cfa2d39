#include "textfilestream.h"

#include "readablefile.h"

#include <cstring>

namespace platform {
namespace {

constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";
constexpr std::streamoff kMarkBytes = sizeof kByteOrderMark - 1;

}  // namespace

TextStreamBuffer::TextStreamBuffer(std::streambuf* source)
    : m_chunk(std::make_unique_for_overwrite<char[]>(kChunkBytes))
{
    Attach(source);
}

void TextStreamBuffer::Attach(std::streambuf* source)
{
    m_source = source;
    m_chunkStart = 0;
    m_markBytes = 0;
    m_markChecked = false;
    setg(nullptr, nullptr, nullptr);
}

std::streamoff TextStreamBuffer::SourcePosition() const
{
    return m_chunkStart + (gptr() - eback());
}

TextStreamBuffer::int_type TextStreamBuffer::underflow()
{
    if (gptr() < egptr())
        return traits_type::to_int_type(*gptr());
    if (!m_source)
        return traits_type::eof();
    // A read error of the source throws from here, as it would from the source itself.
    for (;;) {
        m_chunkStart += egptr() - eback();
        char* const chunk = m_chunk.get();
        setg(chunk, chunk, chunk);
        const std::streamsize n = m_source->sgetn(chunk, static_cast<std::streamsize>(kChunkBytes));
        const bool first = !m_markChecked;
        m_markChecked = true;
        if (n <= 0)
            return traits_type::eof();
        char* begin = chunk;
        if (first && n >= kMarkBytes && std::memcmp(chunk, kByteOrderMark, kMarkBytes) == 0) {
            m_markBytes = kMarkBytes;
            begin += kMarkBytes;
        }
        char* const end = chunk + n;
        for (char* cr = static_cast<char*>(std::memchr(chunk, '\r', static_cast<std::size_t>(n))); cr;
             cr = static_cast<char*>(std::memchr(cr + 1, '\r', static_cast<std::size_t>(end - cr - 1)))) {
            // The byte after a CR at the chunk's end is the source's next one.
            const bool lf = cr + 1 < end ? cr[1] == '\n'
                                         : traits_type::eq_int_type(m_source->sgetc(), traits_type::to_int_type('\n'));
            if (!lf)
                *cr = '\n';
        }
        setg(chunk, begin, end);
        if (gptr() < egptr())
            return traits_type::to_int_type(*gptr());
        // A chunk that held only the mark: the text starts in the next one.
    }
}

bool TextStreamBuffer::CheckMark()
{
    if (m_markChecked)
        return true;
    try {
        underflow();
    } catch (...) {
        return false;
    }
    return m_markChecked;
}

TextStreamBuffer::pos_type TextStreamBuffer::seekoff(off_type off, std::ios_base::seekdir dir,
                                                     std::ios_base::openmode which)
{
    const pos_type failed(off_type(-1));
    if (!(which & std::ios_base::in) || !m_source)
        return failed;
    // Before anything is read the text stands at its start.
    if (dir == std::ios_base::cur && off == 0 && !m_markChecked)
        return pos_type(0);
    if (!CheckMark())
        return failed;
    off_type base = 0;
    if (dir == std::ios_base::cur) {
        base = SourcePosition() - m_markBytes;
        if (off == 0)
            return pos_type(base);
    } else if (dir == std::ios_base::end) {
        const pos_type end = m_source->pubseekoff(0, std::ios_base::end, std::ios_base::in);
        if (end == failed)
            return failed;
        // Back to where the chunk at hand ends: a target within it reads on from there.
        const off_type chunkEnd = m_chunkStart + (egptr() - eback());
        if (m_source->pubseekpos(pos_type(chunkEnd), std::ios_base::in) == failed)
            return failed;
        base = off_type(end) - m_markBytes;
    }
    return seekpos(pos_type(base + off), which);
}

TextStreamBuffer::pos_type TextStreamBuffer::seekpos(pos_type pos, std::ios_base::openmode which)
{
    const pos_type failed(off_type(-1));
    if (!(which & std::ios_base::in) || !m_source || off_type(pos) < 0 || !CheckMark())
        return failed;
    const off_type target = off_type(pos) + m_markBytes;
    // Within the chunk at hand nothing is read again; the target is never inside the mark.
    if (eback() && target >= m_chunkStart && target <= m_chunkStart + (egptr() - eback())) {
        setg(eback(), eback() + (target - m_chunkStart), egptr());
        return pos;
    }
    if (m_source->pubseekpos(pos_type(target), std::ios_base::in) == failed)
        return failed;
    m_chunkStart = target;
    setg(m_chunk.get(), m_chunk.get(), m_chunk.get());
    return pos;
}

TextFileStream::TextFileStream() : std::istream(nullptr)
{
    rdbuf(&m_text);
}

TextFileStream::~TextFileStream() = default;

bool TextFileStream::Open(const std::string& path, std::uintmax_t maxBytes, std::string* error)
{
    if (m_file.is_open())
        m_file.close();
    m_file.clear();
    m_text.Attach(nullptr);
    clear();
    if (!OpenRegularFile(m_file, path, maxBytes, error)) {
        setstate(std::ios_base::failbit);
        return false;
    }
    m_text.Attach(m_file.rdbuf());
    return true;
}

}  // namespace platform
