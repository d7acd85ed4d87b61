#include "textreader.h"

#include <cstring>

namespace vtme {

namespace {

constexpr char CtrlZ = 26;

// Appends [begin, end) to line without its CRs: a CR before LF is part of the line
// end and a lone CR is dropped, so inside a line every CR goes.
void AppendWithoutCr(std::string &line, const char *begin, const char *end)
{
    while (begin < end) {
        const auto *cr = static_cast<const char *>(
            std::memchr(begin, '\r', static_cast<std::size_t>(end - begin)));
        const char *stop = cr ? cr : end;
        line.append(begin, static_cast<std::size_t>(stop - begin));
        begin = cr ? cr + 1 : end;
    }
}

} // namespace

bool TextReader::Fill()
{
    if (mEnded)
        return false;
    if (mPos < mLen)
        return true;
    if (!mBuffer)
        mBuffer = std::make_unique<char[]>(BufferSize);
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
        const char *begin = mBuffer.get() + mPos;
        const char *end = mBuffer.get() + mLen;
        const auto size = static_cast<std::size_t>(end - begin);
        const auto *lf = static_cast<const char *>(std::memchr(begin, '\n', size));
        const char *stop = lf ? lf : end;
        const auto *ctrlZ = static_cast<const char *>(
            std::memchr(begin, CtrlZ, static_cast<std::size_t>(stop - begin)));
        if (ctrlZ) {
            // The text ends here; what follows is never read.
            AppendWithoutCr(line, begin, ctrlZ);
            mPos = static_cast<std::size_t>(ctrlZ - mBuffer.get());
            mEnded = true;
            return line;
        }
        AppendWithoutCr(line, begin, stop);
        if (lf) {
            mPos = static_cast<std::size_t>(lf - mBuffer.get()) + 1;
            return line;
        }
        mPos = mLen;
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
