#pragma once

#include "render/pictureoptions.h"
#include "render/replacetable.h"

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace vtme::render {

enum class Mode {
    Render,
    OutDir,
    Check,
    Text,
    TextConv,
    Diff,
    Merge,
    Help,
    Version,
    Export,
    Import,
    Replace,
    Stats,
    Gallery
};

// When a mode needs the picture program (see pictureexec.h).
enum class Pictures {
    Never,
    Always,
    WithLastOperand, // only when its optional last operand (a PNG) is given
};

// One mode of the program: a row of the table in options.cpp. A new mode is a
// new row there, its runner in commands.cpp (text) or picturemodes.cpp (pictures).
struct ModeInfo
{
    Mode mode;
    const char *name; // the option that asks for it
    char shortName;   // 0 when it has none
    bool takesValue;  // the option takes a value (Options::modeValue)
    bool takesOutDir;
    bool pictureOptions; // --grid, --grid-color, --scale and --settings apply
    Pictures pictures;
    std::size_t minOperands;
    std::size_t maxOperands;
    const char *tooFew;  // usage error for fewer operands
    const char *tooMany; // and for more
    int troubleStatus;   // exit status of a failure (--diff answers 2, as diff does)
};

const ModeInfo &InfoOf(Mode mode);

// The command line, checked but not yet acted on. The settings file, when one
// is named, is read later: options given on the command line win over it.
struct Options
{
    Mode mode = Mode::Render;
    std::string modeValue; // the value of a mode option that takes one
    PictureOptions picture;
    bool gridGiven = false;
    bool gridColorGiven = false;
    bool strict = false; // --check: cells without a tile fail too
    bool pairs = false;  // --check: edge halves without their other half fail too
    bool dryRun = false; // --replace: count, write nothing
    // --replace's pairs, read from modeValue.
    ReplaceTable replacements;
    std::optional<std::string> settingsFile;
    std::string outDir;                // empty when not given
    std::vector<std::string> operands; // maps, pictures; "-" is standard input or output
};

// Whether the options ask for a picture, which only the picture program draws.
bool NeedsPictures(const Options &options);

// A command line that asks for nothing sensible; exit status 2.
class UsageError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Reads the arguments after the program name with getopt_long: long options
// may be abbreviated, a value follows as "--name=value" or as the next
// argument, options and operands come in any order and "--" ends the options.
// --help and --version answer as soon as they are seen. Throws UsageError.
Options ParseOptions(const std::vector<std::string> &args);

// "--scale": a whole decimal number from 1 to 8. Throws UsageError.
int ParseScale(const std::string &text);

} // namespace vtme::render
