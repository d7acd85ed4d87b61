#pragma once

#include "bytesource.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace vtme {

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
    static constexpr char CtrlZ = 26; // the byte that ends the text

    explicit TextReader(ByteSource &source) : mSource(source) {}

    std::string ReadTextLine();
    // The next line, as ReadTextLine gives it, without a copy where it lies whole
    // in the read buffer; otherwise it is read into storage. The view lasts until
    // the next read.
    std::string_view ReadTextLineView(std::string &storage);
    // True when no byte is left or the next byte is Ctrl-Z.
    // Asked before every line, so the common answer is found here.
    bool TextAtEnd()
    {
        if (!mEnded && mPos < mLen && mBuffer[mPos] != CtrlZ)
            return false;
        return CheckAtEnd();
    }

private:
    // Makes bytes available at mPos; false once the source has nothing left.
    bool Fill();
    bool CheckAtEnd();

    static constexpr std::size_t BufferSize = 64 * 1024;

    ByteSource &mSource;
    std::unique_ptr<char[]> mBuffer;
    std::size_t mPos = 0;
    std::size_t mLen = 0;
    bool mEnded = false; // the source is exhausted or a Ctrl-Z was met
};

} // namespace vtme
