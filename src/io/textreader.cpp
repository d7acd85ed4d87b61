#include "io/textreader.h"

#include "io/linescan.h"

#include <cstring>

namespace vtme {

bool TextReader::fill()
{
    if (mEnded) {
        return false;
    }
    if (mPos < mLen) {
        return true;
    }
    if (!mBuffer) {
        mBuffer.reset(new char[BufferSize]); // no need to clear it
    }
    // Emptied first, so that a read that throws leaves no stale bytes behind.
    mPos = 0;
    mLen = 0;
    mLen = mSource.read(mBuffer.get(), BufferSize);
    if (mLen == 0) {
        mEnded = true;
    }
    return mLen > 0;
}

namespace {

class StringSink final : public LineSink
{
public:
    explicit StringSink(std::string &line) : mLine(line) {}
    void take(const char *bytes, std::size_t size) override { mLine.append(bytes, size); }

private:
    std::string &mLine;
};

} // namespace

std::string TextReader::readPiecedLine()
{
    std::string line;
    StringSink sink(line);
    ReadTextLine(sink);
    return line;
}

void TextReader::ReadTextLine(LineSink &sink)
{
    while (fill()) {
        const char *buffer = mBuffer.get();
        const char *begin = buffer + mPos;
        const char *end = buffer + mLen;
        const char *stop = linescan::FindLineBreak(begin, end);
        if (stop != begin) {
            sink.take(begin, static_cast<std::size_t>(stop - begin));
        }
        if (stop == end) {
            mPos = mLen;
            continue;
        }
        mPos = static_cast<std::size_t>(stop - buffer) + 1;
        if (*stop == '\n') {
            return;
        }
        if (*stop == '\r') {
            // Every CR is dropped: before LF it belongs to the line end, elsewhere
            // it vanishes. The common CR LF is finished here without another pass.
            if (stop + 1 < end && stop[1] == '\n') {
                ++mPos;
                return;
            }
            continue;
        }
        // Ctrl-Z: the text ends in front of it and nothing after it is read.
        mPos = static_cast<std::size_t>(stop - buffer);
        mEnded = true;
        return;
    }
}

bool TextReader::checkAtEnd()
{
    if (!fill()) {
        return true;
    }
    if (mBuffer[mPos] == TextReader::CtrlZ) {
        mEnded = true;
    }
    return mEnded;
}

} // namespace vtme
