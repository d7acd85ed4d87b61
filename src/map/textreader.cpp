#include "textreader.h"

#include "linescan.h"

#include <cstring>

namespace vtme {

bool TextReader::Fill()
{
    if (mEnded)
        return false;
    if (mPos < mLen)
        return true;
    if (!mBuffer)
        mBuffer.reset(new char[BufferSize]); // no need to clear it
    // Emptied first, so that a read that throws leaves no stale bytes behind.
    mPos = 0;
    mLen = 0;
    mLen = mSource.read(mBuffer.get(), BufferSize);
    if (mLen == 0)
        mEnded = true;
    return mLen > 0;
}

std::string TextReader::ReadTextLine()
{
    std::string_view buffered;
    if (mPos < mLen && linescan::FindBufferedLine(mBuffer.get(), mPos, mLen, buffered))
        return std::string(buffered);

    std::string line;
    while (Fill()) {
        const char *buffer = mBuffer.get();
        const char *begin = buffer + mPos;
        const char *end = buffer + mLen;
        const char *stop = linescan::FindLineBreak(begin, end);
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

bool TextReader::CheckAtEnd()
{
    if (!Fill())
        return true;
    if (mBuffer[mPos] == TextReader::CtrlZ)
        mEnded = true;
    return mEnded;
}

std::string_view TextReader::ReadTextLineView(std::string &storage)
{
    std::string_view line;
    if (mPos < mLen && linescan::FindBufferedLine(mBuffer.get(), mPos, mLen, line))
        return line;
    storage = ReadTextLine();
    return storage;
}

} // namespace vtme
