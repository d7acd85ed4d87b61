#include "report.h"

#include "editorerror.h"

namespace vtme::render {

void NamingFile(const std::string &path, const std::function<void()> &step)
{
    try {
        step();
    } catch (const MapLineError &error) {
        throw FileError(path, error.line(), error.message());
    } catch (const EditorError &error) {
        throw FileError(path, 0, error.message());
    }
}

std::string EscapeControls(std::string_view text)
{
    static constexpr char Hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        const auto byte = static_cast<unsigned char>(ch);
        if (byte < 32 || byte == 127) {
            out += "\\x";
            out += Hex[byte >> 4];
            out += Hex[byte & 15];
        } else {
            out += ch;
        }
    }
    return out;
}

std::string Describe(const FileError &error)
{
    std::string text = error.path;
    if (error.line > 0) {
        text += ':' + std::to_string(error.line);
    }
    text += ": ";
    text += error.message;
    if (NeedsPeriod(error.message)) {
        text += '.';
    }
    return EscapeControls(text);
}

} // namespace vtme::render
