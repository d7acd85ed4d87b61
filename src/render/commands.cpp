#include "render/commands.h"

#include "io/editorerror.h"
#include "io/fileerrors.h"
#include "render/helptext.h"
#include "render/options.h"
#include "render/output.h"
#include "render/pictureexec.h"
#include "render/report.h"
#include "render/textmodes.h"

#include <csignal>
#include <string>
#include <vector>

namespace vtme::render {

namespace {

int Help(const Options &)
{
    Out(HelpText);
    return ExitOk;
}

int Version(const Options &)
{
    Out(std::string(Program) + " (Vantrel Map Editor) " VTME_VERSION "\nLicense: MIT\n");
    return ExitOk;
}

// The modes that draw no picture; the others are the picture program's.
struct TextMode
{
    Mode mode;
    int (*run)(const Options &);
};

constexpr TextMode TextModes[] = {
    {Mode::Check, Check}, {Mode::Text, Text},   {Mode::TextConv, TextConv},
    {Mode::Diff, Diff},   {Mode::Merge, Merge}, {Mode::Replace, Replace},
    {Mode::Stats, Stats}, {Mode::Help, Help},   {Mode::Version, Version},
};

int Dispatch(const Options &options, char *argv[], PictureWork *pictures)
{
    if (NeedsPictures(options)) {
        if (pictures != nullptr) {
            return pictures->run(options);
        }
        ExecPictureProgram(argv);
    }
    for (const TextMode &text : TextModes) {
        if (text.mode == options.mode) {
            return text.run(options);
        }
    }
    return ExitFailed;
}

} // namespace

int RunVtmeRender(int argc, char *argv[], PictureWork *pictures)
{
    Options options;
    try {
        options = ParseOptions(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const UsageError &error) {
        // It quotes what was typed, which a glob can fill with a file's name.
        Err(EscapeControls(error.what()));
        Err("Try 'vtme-render --help' for more information.", false);
        return ExitUsage;
    }
    // A reader that has gone away is a write error to report, not a silent end.
    std::signal(SIGPIPE, SIG_IGN);
    try {
        // Memory running out anywhere is "I/O error 12", as in the editor.
        return MemoryFailureAsIoError([&] { return Dispatch(options, argv, pictures); });
    } catch (const UsageError &error) {
        Err(EscapeControls(error.what()));
        return ExitUsage;
    } catch (const FileError &error) {
        Report(error);
    } catch (const EditorError &error) {
        Err(EscapeControls(error.message()));
        ReportNote(error.note());
    } catch (const std::exception &error) {
        Err(EscapeControls(error.what()));
    }
    return InfoOf(options.mode).troubleStatus;
}

} // namespace vtme::render
