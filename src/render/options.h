#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace vtme::render {

enum class Mode { Render, OutDir, Check, Text, TextConv, Diff, Merge, Help, Version };

// How a picture is drawn: as the editor's surface after Open, grid lines when
// grid is on, enlarged by whole pixels.
struct PictureOptions
{
    bool grid = false;
    int32_t gridColor = 0; // 0x00BBGGRR, or a system color when negative
    int scale = 1;         // 1 to 8

    bool operator==(const PictureOptions &) const = default;
};

// The command line, checked but not yet acted on. The settings file, when one
// is named, is read later: options given on the command line win over it.
struct Options
{
    Mode mode = Mode::Render;
    PictureOptions picture;
    bool gridGiven = false;
    bool gridColorGiven = false;
    bool strict = false; // --check: cells without a tile fail too
    std::optional<std::string> settingsFile;
    std::string outDir;
    std::vector<std::string> operands; // maps, pictures; "-" is standard input or output
};

// A command line that asks for nothing sensible; exit status 2.
class UsageError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Reads the arguments after the program name. Options and operands may come in
// any order; "--" ends the options. Throws UsageError.
Options ParseOptions(const std::vector<std::string> &args);

// "--scale": a whole decimal number from 1 to 8. Throws UsageError.
int ParseScale(const std::string &text);

} // namespace vtme::render
