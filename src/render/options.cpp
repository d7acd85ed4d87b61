/*
 * Turns the command line into a checked Options or throws a UsageError. A table of modes and a
 * table of plain settings together feed the option list that getopt_long reads, and an entry's
 * position is normally part of the id that comes back, so the parser can return to its row. The
 * loop in ParseOptions gathers operands, mode and settings in the order typed and refuses clashing
 * modes as they appear. Checks that need the whole line, such as the operand count, wait until the
 * loop has ended and the mode is settled.
 */
#include "render/options.h"

#include "io/editorerror.h"
#include "io/intsyntax.h"

#include <getopt.h>

#include <charconv>
#include <limits>
#include <string_view>

namespace vtme::render {

namespace {

// No operand count can exceed this, so a row that uses it may leave tooMany null:
// CheckOperandCount never builds an error from it. A minimum of 0 does the same for tooFew.
constexpr std::size_t Any = std::numeric_limits<std::size_t>::max();
constexpr const char *NoMap = "no map named";

// Render is what is left without a mode option; OutDir is what --out-dir gives
// then. Help and Version answer at once, whatever else the line holds.
constexpr ModeInfo Modes[] = {
    {Mode::Render, "rendering", 0, false, false, true, Pictures::Always, 2, 2,
     "a map and a picture file are needed", "too many operands", 1},
    {Mode::OutDir, "--out-dir", 0, false, true, true, Pictures::Always, 1, Any, NoMap, nullptr, 1},
    {Mode::Check, "--check", 0, false, false, false, Pictures::Never, 1, Any, NoMap, nullptr, 1},
    {Mode::Text, "--text", 0, false, false, false, Pictures::Never, 1, 1, NoMap,
     "one map at a time", 1},
    {Mode::TextConv, "--textconv", 0, false, false, false, Pictures::Never, 1, 1, NoMap,
     "one map at a time", 1},
    {Mode::Diff, "--diff", 0, false, false, true, Pictures::WithLastOperand, 2, 3,
     "--diff takes OLD NEW and an optional PNG", "--diff takes OLD NEW and an optional PNG", 2},
    {Mode::Merge, "--merge", 0, false, false, true, Pictures::WithLastOperand, 3, 4,
     "--merge takes BASE OURS THEIRS and an optional PNG",
     "--merge takes BASE OURS THEIRS and an optional PNG", 2},
    {Mode::Export, "--export", 0, true, true, false, Pictures::Always, 1, Any, NoMap, nullptr, 1},
    {Mode::Import, "--import", 0, false, false, false, Pictures::Always, 2, 2,
     "--import takes FILE OUT.map", "--import takes FILE OUT.map", 1},
    {Mode::Replace, "--replace", 0, true, false, false, Pictures::Never, 1, Any, NoMap, nullptr, 1},
    {Mode::Stats, "--stats", 0, false, false, false, Pictures::Never, 1, Any, NoMap, nullptr, 1},
    {Mode::Gallery, "--gallery", 0, true, false, true, Pictures::Always, 1, Any, NoMap, nullptr, 1},
    {Mode::Help, "--help", 'h', false, false, false, Pictures::Never, 0, Any, nullptr, nullptr, 1},
    {Mode::Version, "--version", 'V', false, false, false, Pictures::Never, 0, Any, nullptr,
     nullptr, 1},
};

// Keeps two rows out of the mode options. "rendering" is a word for messages, not something to
// type, and --out-dir is already listed in PlainOptions because it also combines with --export.
bool HasOwnOption(const ModeInfo &info)
{
    return info.mode != Mode::Render && info.mode != Mode::OutDir;
}

// Options that set something and choose no mode.
struct PlainOption
{
    const char *name; // without "--"
    bool takesValue;
    void (*apply)(Options &, const std::string &value);
};

// An entry's id is PlainId plus its index, so entries can be moved without touching the parser.
// ParseOptions does look up "out-dir" by its name.
const PlainOption PlainOptions[] = {
    {"grid", false,
     [](Options &o, const std::string &) {
         o.picture.grid = true;
         // Tells a typed --grid from a grid that is on for another reason; the check on picture
         // options in ParseOptions needs the difference.
         o.gridGiven = true;
     }},
    {"grid-color", true,
     [](Options &o, const std::string &value) {
         // Rethrown as a UsageError with the option's name in front, so that a bad number counts
         // as a command line mistake.
         try {
             o.picture.gridColor = ParseInt(value);
         } catch (const EditorError &error) {
             throw UsageError("--grid-color: " + error.message());
         }
         o.gridColorGiven = true;
     }},
    {"scale", true,
     [](Options &o, const std::string &value) { o.picture.scale = ParseScale(value); }},
    {"settings", true, [](Options &o, const std::string &value) { o.settingsFile = value; }},
    {"strict", false, [](Options &o, const std::string &) { o.strict = true; }},
    {"pairs", false, [](Options &o, const std::string &) { o.pairs = true; }},
    {"dry-run", false, [](Options &o, const std::string &) { o.dryRun = true; }},
    {"out-dir", true,
     [](Options &o, const std::string &value) {
         // An empty outDir stands for "not given" everywhere else, so an empty value let through
         // here would be silently ignored.
         if (value.empty()) {
             throw UsageError("--out-dir: the folder name is empty");
         }
         o.outDir = value;
     }},
};

// getopt_long's answers: an operand (optstring begins with '-'), a missing
// value (':' after it), and the ids of the two tables.
constexpr int OperandId = 1;
// Both bases lie above any char value, so a table id cannot meet a short letter, OperandId, '?' or
// ':'. --check is row 2 and gets 0x102; "scale" is entry 2 of the other table and gets 0x202. A
// 257th mode would run into the plain ids.
constexpr int ModeId = 0x100;
constexpr int PlainId = 0x200;

// The table getopt_long reads, built once from the two above.
struct LongOptions
{
    std::vector<option> table;
    std::string shortOptions = "-:";

    LongOptions()
    {
        for (std::size_t i = 0; i < std::size(Modes); ++i) {
            const ModeInfo &info = Modes[i];
            if (!HasOwnOption(info)) {
                continue;
            }
            // A mode with a letter uses the letter as its id, so -h and --help give the same
            // answer.
            const int id = info.shortName != 0 ? info.shortName : ModeId + int(i);
            // Names in Modes carry their dashes for use in messages; getopt_long wants them bare,
            // hence the + 2.
            table.push_back(
                {info.name + 2, info.takesValue ? required_argument : no_argument, nullptr, id});
            if (info.shortName != 0) {
                shortOptions += info.shortName;
                if (info.takesValue) {
                    shortOptions += ':';
                }
            }
        }
        for (std::size_t i = 0; i < std::size(PlainOptions); ++i) {
            const PlainOption &plain = PlainOptions[i];
            table.push_back({plain.name, plain.takesValue ? required_argument : no_argument,
                             nullptr, PlainId + int(i)});
        }
        // getopt_long finds the end of the table by this zero entry. nameOf and matches step over
        // it by its null name.
        table.push_back({nullptr, 0, nullptr, 0});
    }

    // The long name of an id, with its dashes, for messages.
    std::string nameOf(int id) const
    {
        for (const option &o : table) {
            if (o.name != nullptr && o.val == id) {
                return std::string("--") + o.name;
            }
        }
        return std::string("-") + char(id);
    }

    // How many long options begin with the name typed ("--na=value").
    std::size_t matches(std::string_view typed) const
    {
        // The caller must have checked for the leading "--". From "--gr=3" the name "gr" is left,
        // which begins both "grid" and "grid-color", so the count is 2.
        typed.remove_prefix(2);
        typed = typed.substr(0, typed.find('='));
        std::size_t count = 0;
        for (const option &o : table) {
            if (o.name != nullptr && std::string_view(o.name).starts_with(typed)) {
                ++count;
            }
        }
        return count;
    }
};

const LongOptions &TheLongOptions()
{
    static const LongOptions Table;
    return Table;
}

// What a refused option says: a value missing or too many, an unknown name, an
// abbreviation of more than one.
[[noreturn]] void ThrowOptionError(int answer, const std::string &typed)
{
    const LongOptions &options = TheLongOptions();
    // The ':' near the start of shortOptions makes getopt_long answer ':' instead of '?' for a
    // missing value, with the option's id in optopt.
    if (answer == ':') {
        throw UsageError("option '" + options.nameOf(optopt) + "' needs a value");
    }
    // getopt_long leaves 0 in optopt for a long name that is unknown or ambiguous; those go on to
    // the tests below.
    if (optopt != 0) {
        // A long option given a value it does not take, or an unknown letter.
        if (typed.starts_with("--")) {
            throw UsageError("option '" + options.nameOf(optopt) + "' takes no value");
        }
        throw UsageError("unknown option '-" + std::string(1, char(optopt)) + "'");
    }
    // An exact name does not get this far: getopt_long accepts "--grid" although it also begins
    // "--grid-color".
    if (typed.starts_with("--") && options.matches(typed) > 1) {
        throw UsageError("option '" + typed.substr(0, typed.find('=')) + "' is ambiguous");
    }
    throw UsageError("unknown option '" + typed + "'");
}

// "FROM=TO[,FROM=TO]...", each number as a map's cell is read.
ReplaceTable ParseReplaceTable(const std::string &text)
{
    ReplaceTable table;
    std::string_view rest = text;
    // Takes one pair per turn. For "1=2,3=4" the first turn adds 1 to 2 and leaves "3=4"; the
    // second finds no comma, adds 3 to 4 and returns.
    for (;;) {
        const std::size_t comma = rest.find(',');
        const std::string pair(rest.substr(0, comma));
        const std::size_t equals = pair.find('=');
        // An empty pair has no '=' either, so an empty text, a trailing comma and a doubled comma
        // all end here.
        if (equals == std::string::npos) {
            throw UsageError("--replace: '" + pair + "' is not FROM=TO");
        }
        int32_t from = 0;
        int32_t to = 0;
        try {
            from = ParseInt(pair.substr(0, equals));
            to = ParseInt(pair.substr(equals + 1));
        } catch (const EditorError &error) {
            throw UsageError("--replace: " + error.message());
        }
        if (!table.add(from, to)) {
            throw UsageError("--replace: " + std::to_string(from) + " is replaced twice");
        }
        if (comma == std::string_view::npos) {
            return table;
        }
        rest.remove_prefix(comma + 1);
    }
}

void CheckOperandCount(const Options &options)
{
    const ModeInfo &info = InfoOf(options.mode);
    const std::size_t n = options.operands.size();
    if (n < info.minOperands) {
        throw UsageError(info.tooFew);
    }
    if (n > info.maxOperands) {
        throw UsageError(info.tooMany);
    }
}

} // namespace

const ModeInfo &InfoOf(Mode mode)
{
    for (const ModeInfo &info : Modes) {
        if (info.mode == mode) {
            return info;
        }
    }
    // Each Mode has a row above, so this serves only a value outside the enum.
    return Modes[0];
}

bool NeedsPictures(const Options &options)
{
    const ModeInfo &info = InfoOf(options.mode);
    switch (info.pictures) {
    case Pictures::Never:
        return false;
    case Pictures::Always:
        return true;
    case Pictures::WithLastOperand:
        // --diff has a maximum of 3: OLD NEW gives false, OLD NEW PNG gives true. This relies on
        // ParseOptions having refused other counts.
        return options.operands.size() == info.maxOperands;
    }
    return true;
}

int ParseScale(const std::string &text)
{
    int value = 0;
    const char *end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    // from_chars skips no blanks and takes no '+', and a number too large for int shows in ec. The
    // test on ptr refuses leftovers such as the "x" of "2x".
    if (text.empty() || result.ec != std::errc() || result.ptr != end || value < 1 || value > 8) {
        throw UsageError("--scale: '" + text + "' is not a whole number from 1 to 8");
    }
    return value;
}

Options ParseOptions(const std::vector<std::string> &args)
{
    // getopt_long reorders what it is given: a copy of its own, program name first.
    std::vector<std::string> storage;
    storage.reserve(args.size() + 1);
    storage.emplace_back("vtme-render");
    storage.insert(storage.end(), args.begin(), args.end());
    std::vector<char *> argv;
    for (std::string &arg : storage) {
        // These point into storage, which must not grow from here on: a reallocation would leave
        // them dangling.
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    const int argc = int(storage.size());

    const LongOptions &table = TheLongOptions();
    Options options;
    bool modeGiven = false;
    // Repeating the same mode is allowed. modeGiven is needed because options.mode starts as
    // Render, which would otherwise clash with the first mode option.
    const auto setMode = [&](const ModeInfo &info) {
        if (modeGiven && options.mode != info.mode) {
            throw UsageError(std::string(InfoOf(options.mode).name) + " and " + info.name +
                             " cannot be used together");
        }
        // Covers --out-dir typed before the mode; the opposite order is caught in the loop after
        // the option is applied.
        if (!options.outDir.empty() && !info.takesOutDir) {
            throw UsageError(std::string("--out-dir and ") + info.name +
                             " cannot be used together");
        }
        options.mode = info.mode;
        modeGiven = true;
    };

    // Stops getopt_long from printing messages of its own; the UsageError carries the text.
    opterr = 0;
    optind = 0; // a fresh start, also for a second call in one process
    for (;;) {
        // The argument being read, for the messages: optind moves past it only
        // once its last letter is read.
        const int at = optind == 0 ? 1 : optind;
        const int answer =
            getopt_long(argc, argv.data(), table.shortOptions.c_str(), table.table.data(), nullptr);
        if (answer == -1) {
            break;
        }
        if (answer == OperandId) {
            options.operands.emplace_back(optarg);
            continue;
        }
        if (answer == '?' || answer == ':') {
            // The index was taken before the call because optind may already have moved on. It
            // fits storage as well as argv, since the leading '-' in shortOptions makes
            // getopt_long return operands in place instead of moving them to the end.
            ThrowOptionError(answer, storage[std::size_t(at < argc ? at : argc - 1)]);
        }
        const ModeInfo *info = nullptr;
        for (const ModeInfo &mode : Modes) {
            // A shortName of 0 matches nothing: the table has null flag pointers and nonzero ids,
            // so getopt_long does not answer 0 here.
            if (HasOwnOption(mode) &&
                (answer == mode.shortName || answer == ModeId + int(&mode - Modes))) {
                info = &mode;
            }
        }
        if (info != nullptr) {
            if (info->mode == Mode::Help || info->mode == Mode::Version) {
                // A fresh Options drops what was gathered so far. Later arguments are not read and
                // the checks after the loop are skipped.
                Options answerNow;
                answerNow.mode = info->mode;
                return answerNow;
            }
            setMode(*info);
            if (info->takesValue) {
                // When the same mode option is repeated, the last value wins.
                options.modeValue = optarg;
            }
            continue;
        }
        // Operands, errors and modes have been dealt with above, so the answer can only be a plain
        // id and the index is in range.
        const PlainOption &plain = PlainOptions[answer - PlainId];
        // optarg is null for an option without a value, and a std::string must not be built from
        // null.
        plain.apply(options, plain.takesValue ? std::string(optarg) : std::string());
        if (std::string_view(plain.name) == "out-dir" && modeGiven &&
            !InfoOf(options.mode).takesOutDir) {
            throw UsageError(std::string(InfoOf(options.mode).name) +
                             " and --out-dir cannot be used together");
        }
    }
    // After "--", everything is an operand.
    for (int i = optind; i < argc; ++i) {
        options.operands.push_back(storage[std::size_t(i)]);
    }
    // With --export the mode stays Export and outDir just travels along; --out-dir becomes a mode
    // of its own only when no other was named.
    if (!modeGiven && !options.outDir.empty()) {
        options.mode = Mode::OutDir;
    }

    const ModeInfo &info = InfoOf(options.mode);
    // Scale has no "given" flag: --scale 1 changes nothing and passes with every mode.
    const bool pictureOptions = options.gridGiven || options.gridColorGiven ||
                                options.picture.scale != 1 || options.settingsFile;
    if (pictureOptions && !info.pictureOptions) {
        throw UsageError(std::string("picture options have no effect with ") + info.name);
    }
    if (options.strict && options.mode != Mode::Check) {
        throw UsageError("--strict works only with --check");
    }
    if (options.pairs && options.mode != Mode::Check) {
        throw UsageError("--pairs works only with --check");
    }
    if (options.dryRun && options.mode != Mode::Replace) {
        throw UsageError("--dry-run works only with --replace");
    }
    // Must come before the tests on single operands: --merge needs at least three, which makes
    // operands[1] below a valid index.
    CheckOperandCount(options);
    if (options.mode == Mode::Replace) {
        // Each map is rewritten in place: standard input has no file to write.
        for (const std::string &operand : options.operands) {
            if (operand == "-") {
                throw UsageError("--replace: a MAP must be a file, not standard input");
            }
        }
        // Read only now, when the last --replace value is known and the operands have passed.
        options.replacements = ParseReplaceTable(options.modeValue);
    }
    // OURS is replaced by the result: it must be a file.
    if (options.mode == Mode::Merge && options.operands[1] == "-") {
        throw UsageError("--merge: OURS must be a file, not standard input");
    }
    return options;
}

} // namespace vtme::render
