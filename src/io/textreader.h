#pragma once

#include "io/bytesource.h"
#include "io/linescan.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace vtme {

// Receives the content of one line piece by piece, so that a line of any length
// can be looked at in bounded memory.
class LineSink
{
public:
    virtual void take(const char *bytes, std::size_t size) = 0;

protected:
    ~LineSink() = default;
};

// Line reading shared by the map reader and the settings reader.
// - LF ends a line; a CR directly before it belongs to the line end.
// - A CR not followed by LF is dropped.
// - Ctrl-Z (byte 26) ends the text.
// - At the end every call yields an empty line, without error.
// - Lines have no length limit; every other byte, tabs and bytes above 127
//   included, is content.
class TextReader
{
public:
    static constexpr char CtrlZ = linescan::CtrlZ;

    explicit TextReader(ByteSource &source) : mSource(source) {}

    // A line that lies whole in the read buffer is copied from there inline:
    // the files read are mostly short lines, and a call per line would cost
    // as much as finding its end.
    std::string ReadTextLine()
    {
        std::string_view buffered;
        if (readBufferedLine(buffered)) {
            return std::string(buffered);
        }
        return readPiecedLine();
    }
    // The next line, handed to sink in pieces; nothing of it is stored here.
    void ReadTextLine(LineSink &sink);
    // The next line, as ReadTextLine gives it, without a copy, where it lies whole
    // in the read buffer; false, with nothing consumed, otherwise. The view lasts
    // until the next read.
    bool readBufferedLine(std::string_view &line)
    {
        return mPos < mLen && linescan::FindBufferedLine(mBuffer.get(), mPos, mLen, line);
    }
    // True when no byte is left or the next byte is Ctrl-Z.
    // Asked before every line, so the common answer is found here.
    bool TextAtEnd()
    {
        if (!mEnded && mPos < mLen && mBuffer[mPos] != CtrlZ) {
            return false;
        }
        return checkAtEnd();
    }

private:
    // ReadTextLine for a line that does not lie whole in the buffer.
    std::string readPiecedLine();
    // Makes bytes available at mPos; false once the source has nothing left.
    bool fill();
    bool checkAtEnd();

    static constexpr std::size_t BufferSize = 64 * 1024;

    ByteSource &mSource;
    std::unique_ptr<char[]> mBuffer;
    std::size_t mPos = 0;
    std::size_t mLen = 0;
    bool mEnded = false; // the source is exhausted or a Ctrl-Z was met
};

} // namespace vtme
