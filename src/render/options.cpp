#include "options.h"

#include "editorerror.h"
#include "intsyntax.h"

#include <charconv>
#include <string_view>

namespace vtme::render {

namespace {

struct ModeOption
{
    std::string_view name;
    Mode mode;
};

constexpr ModeOption ModeOptions[] = {
    {"--check", Mode::Check},    {"--text", Mode::Text},   {"--textconv", Mode::TextConv},
    {"--diff", Mode::Diff},      {"--help", Mode::Help},   {"--version", Mode::Version},
    {"--out-dir", Mode::OutDir}, {"--merge", Mode::Merge},
};

const char *ModeName(Mode mode)
{
    for (const ModeOption &option : ModeOptions) {
        if (option.mode == mode) {
            return option.name.data();
        }
    }
    return "rendering";
}

bool DrawsPicture(Mode mode)
{
    return mode == Mode::Render || mode == Mode::OutDir || mode == Mode::Diff ||
           mode == Mode::Merge;
}

// Splits "--name=value" into its parts; a plain "--name" gives no value.
std::pair<std::string, std::optional<std::string>> SplitOption(const std::string &arg)
{
    const auto equals = arg.find('=');
    if (arg.rfind("--", 0) != 0 || equals == std::string::npos) {
        return {arg, std::nullopt};
    }
    return {arg.substr(0, equals), arg.substr(equals + 1)};
}

void CheckOperandCount(const Options &options)
{
    const std::size_t n = options.operands.size();
    const auto need = [](const char *what) { throw UsageError(what); };
    switch (options.mode) {
    case Mode::Render:
        if (n != 2) {
            need(n < 2 ? "a map and a picture file are needed" : "too many operands");
        }
        break;
    case Mode::OutDir:
    case Mode::Check:
        if (n == 0) {
            need("no map named");
        }
        break;
    case Mode::Text:
    case Mode::TextConv:
        if (n != 1) {
            need(n == 0 ? "no map named" : "one map at a time");
        }
        break;
    case Mode::Diff:
        if (n < 2 || n > 3) {
            need("--diff takes OLD NEW and an optional PNG");
        }
        break;
    case Mode::Merge:
        if (n < 3 || n > 4) {
            need("--merge takes BASE OURS THEIRS and an optional PNG");
        }
        // OURS is replaced by the result: it must be a file.
        if (options.operands[1] == "-") {
            need("--merge: OURS must be a file, not standard input");
        }
        break;
    case Mode::Help:
    case Mode::Version:
        break;
    }
}

} // namespace

int ParseScale(const std::string &text)
{
    int value = 0;
    const char *end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    if (text.empty() || result.ec != std::errc() || result.ptr != end || value < 1 || value > 8) {
        throw UsageError("--scale: '" + text + "' is not a whole number from 1 to 8");
    }
    return value;
}

Options ParseOptions(const std::vector<std::string> &args)
{
    Options options;
    bool modeGiven = false;
    bool optionsEnded = false;
    const auto setMode = [&](Mode mode) {
        if (modeGiven && options.mode != mode) {
            throw UsageError(std::string(ModeName(options.mode)) + " and " + ModeName(mode) +
                             " cannot be used together");
        }
        options.mode = mode;
        modeGiven = true;
    };

    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string &arg = args[i];
        if (optionsEnded || arg == "-" || arg.empty() || arg[0] != '-') {
            options.operands.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        auto [name, inlineValue] = SplitOption(arg);
        const auto value = [&, &name = name, &inlineValue = inlineValue]() -> std::string {
            if (inlineValue) {
                return *inlineValue;
            }
            if (i + 1 >= args.size()) {
                throw UsageError("option '" + name + "' needs a value");
            }
            return args[++i];
        };
        const auto noValue = [&, &name = name, &inlineValue = inlineValue] {
            if (inlineValue) {
                throw UsageError("option '" + name + "' takes no value");
            }
        };

        bool known = false;
        for (const ModeOption &option : ModeOptions) {
            if (name == option.name) {
                known = true;
                if (option.mode == Mode::OutDir) {
                    options.outDir = value();
                    if (options.outDir.empty()) {
                        throw UsageError("--out-dir: the folder name is empty");
                    }
                } else {
                    noValue();
                }
                setMode(option.mode);
            }
        }
        if (known) {
            continue;
        }
        if (name == "--grid") {
            noValue();
            options.picture.grid = true;
            options.gridGiven = true;
        } else if (name == "--grid-color") {
            const std::string text = value();
            try {
                options.picture.gridColor = ParseInt(text);
            } catch (const EditorError &error) {
                throw UsageError("--grid-color: " + error.message());
            }
            options.gridColorGiven = true;
        } else if (name == "--scale") {
            options.picture.scale = ParseScale(value());
        } else if (name == "--strict") {
            noValue();
            options.strict = true;
        } else if (name == "--settings") {
            options.settingsFile = value();
        } else {
            throw UsageError("unknown option '" + arg + "'");
        }
    }

    const bool pictureOptions = options.gridGiven || options.gridColorGiven ||
                                options.picture.scale != 1 || options.settingsFile;
    if (pictureOptions && !DrawsPicture(options.mode)) {
        throw UsageError(std::string("picture options have no effect with ") +
                         ModeName(options.mode));
    }
    if (options.strict && options.mode != Mode::Check) {
        throw UsageError("--strict works only with --check");
    }
    CheckOperandCount(options);
    return options;
}

} // namespace vtme::render
