#include "textreader.h"

#include <cstring>

namespace vtme {

namespace {

constexpr char CtrlZ = 26;

// First LF, CR or Ctrl-Z in [p, end), or end. One pass over the bytes: map lines
// are a few bytes long, where repeated memchr calls cost more than they save.
const char *FindLineBreak(const char *p, const char *end)
{
    for (; p < end; ++p) {
        const auto ch = static_cast<unsigned char>(*p);
        if (ch <= CtrlZ && (ch == '\n' || ch == '\r' || ch == CtrlZ))
            return p;
    }
    return end;
}

} // namespace

bool TextReader::Fill()
{
    if (mEnded)
        return false;
    if (mPos < mLen)
        return true;
    if (!mBuffer)
        mBuffer.reset(new char[BufferSize]); // no need to clear it
    mPos = 0;
    mLen = mSource.read(mBuffer.get(), BufferSize);
    if (mLen == 0)
        mEnded = true;
    return mLen > 0;
}

std::string TextReader::ReadTextLine()
{
    std::string line;
    while (Fill()) {
        const char *buffer = mBuffer.get();
        const char *begin = buffer + mPos;
        const char *end = buffer + mLen;
        const char *stop = FindLineBreak(begin, end);
        line.append(begin, static_cast<std::size_t>(stop - begin));
        if (stop == end) {
            mPos = mLen;
            continue;
        }
        mPos = static_cast<std::size_t>(stop - buffer) + 1;
        if (*stop == '\n')
            return line;
        if (*stop == '\r') {
            // Every CR is dropped: before LF it belongs to the line end, elsewhere
            // it vanishes. The common CR LF is finished here without another pass.
            if (stop + 1 < end && stop[1] == '\n') {
                ++mPos;
                return line;
            }
            continue;
        }
        // Ctrl-Z: the text ends in front of it and nothing after it is read.
        mPos = static_cast<std::size_t>(stop - buffer);
        mEnded = true;
        return line;
    }
    return line;
}

bool TextReader::TextAtEnd()
{
    if (!Fill())
        return true;
    if (mBuffer[mPos] == CtrlZ)
        mEnded = true;
    return mEnded;
}

} // namespace vtme
