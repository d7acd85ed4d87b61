/*
 * Tries the input as a map while a recorder between file and reader hashes, counts and keeps its
 * start. When the reader rejects it, the rest is drained through the same recorder and the output
 * is built from what was recorded, so the source is never read twice.
 */
#include "render/textconv.h"

#include "io/bytesource.h"
#include "io/editorerror.h"
#include "io/textreader.h"
#include "map/mapfile.h"
#include "map/mapgrid.h"
#include "map/maplineerror.h"
#include "render/maptext.h"
#include "render/sha256.h"

#include <cerrno>
#include <cstring>
#include <new>

namespace vtme::render {

namespace {

// What passes from the file to the map reader: counted, hashed, checked for
// NUL bytes, and kept up to one byte past TextConvWhole (enough to know it is
// larger).
class RecordingSource final : public ByteSource
{
public:
    explicit RecordingSource(ByteSource &source) : mSource(source) {}

    std::size_t read(char *buffer, std::size_t size) override
    {
        const std::size_t n = mSource.read(buffer, size);
        const std::string_view bytes(buffer, n);
        mSize += n;
        mHash.add(bytes);
        mNul = mNul || std::memchr(buffer, 0, n) != nullptr;
        if (mKept.size() <= TextConvWhole) {
            // Append only what still fits: the kept text stops at 8388609 bytes, while size, hash
            // and NUL check go on.
            mKept.append(bytes.substr(0, TextConvWhole + 1 - mKept.size()));
        }
        return n;
    }

    // Reads what the map reader left.
    void drain()
    {
        std::string buffer(64 * 1024, '\0');
        // read() does the recording itself; the buffer is just scratch space.
        while (read(buffer.data(), buffer.size()) > 0) {
        }
    }

    std::string standIn()
    {
        std::string text;
        if (!mNul) {
            text = mKept.substr(0, TextConvHead);
            if (!text.empty() && !text.ends_with('\n')) {
                text += '\n';
            }
        }
        return text + StandInLine(mSize, mHash.hex());
    }

    // Right only after drain(), when the size is that of the whole input; within the limit, the
    // kept text is then complete.
    bool printsWhole() const { return !mNul && mSize <= TextConvWhole; }
    const std::string &kept() const { return mKept; }

private:
    ByteSource &mSource;
    uint64_t mSize = 0;
    Sha256 mHash;
    bool mNul = false;
    std::string mKept;
};

} // namespace

std::string StandInLine(uint64_t size, std::string_view sha256Hex)
{
    return "[vtme-render: not a map, " + std::to_string(size) + " bytes, SHA-256 " +
           std::string(sha256Hex) + "]\n";
}

TextConvResult TextConvOf(ByteSource &source, const std::string &path)
{
    TextConvResult result;
    RecordingSource recording(source);
    try {
        TextReader reader(recording);
        MapGrid map;
        ReadMap(reader, map);
        result.text = MapText(map, RowForm::Numbered);
        return result;
    } catch (const MapLineError &error) {
        // Kept rather than thrown: the caller gets the reason along with text to print.
        result.rejected.emplace(path, error.line(), error.message());
    } catch (const std::bad_alloc &) {
        throw EditorError("I/O error " + std::to_string(ENOMEM));
    }
    // The reader may have stopped at an early line; without this the size and hash would cover
    // only the part it read.
    recording.drain();
    result.text = recording.printsWhole() ? recording.kept() : recording.standIn();
    return result;
}

} // namespace vtme::render
