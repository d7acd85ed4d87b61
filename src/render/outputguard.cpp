/*
 * Stops a run whose output would overwrite one of its own inputs. Files are compared by identity,
 * not by spelling, so "a.map", "./a.map" and a link to it count as one.
 */
#include "render/outputguard.h"

#include "render/mapinput.h"
#include "render/options.h"
#include "render/outnames.h"

#include <sys/stat.h>
#include <unistd.h>

#include <optional>

namespace vtme::render {

namespace {

struct FileId
{
    dev_t device;
    ino_t inode;
};

// An empty result means there is nothing to compare. Standard input counts only when redirected
// from a regular file; a pipe or terminal has no content that an output could overwrite.
std::optional<FileId> IdOf(const std::string &path, bool input)
{
    struct stat st = {};
    if (IsStdStream(path)) {
        if (!input || ::fstat(STDIN_FILENO, &st) != 0 || !S_ISREG(st.st_mode)) {
            return std::nullopt;
        }
    } else if (::stat(path.c_str(), &st) != 0) {
        // Missing (a new output) or unreachable: the read or write will say so.
        return std::nullopt;
    }
    // An inode number is unique only within its device, so both are needed.
    return FileId{st.st_dev, st.st_ino};
}

} // namespace

void RefuseSameFiles(const std::vector<std::string> &inputs,
                     const std::vector<std::string> &outputs)
{
    // Holds pointers into inputs, used for the message; inputs stays unchanged during the call.
    // Outputs are not compared with one another.
    std::vector<std::pair<FileId, const std::string *>> read;
    for (const std::string &input : inputs) {
        if (const auto id = IdOf(input, true)) {
            read.emplace_back(*id, &input);
        }
    }
    for (const std::string &output : outputs) {
        const auto id = IdOf(output, false);
        if (!id) {
            continue;
        }
        for (const auto &[inputId, input] : read) {
            if (inputId.device == id->device && inputId.inode == id->inode) {
                throw UsageError("'" + *input + "' and '" + output + "' are the same file");
            }
        }
    }
}

void RefuseMapName(const std::string &output, const char *what)
{
    if (NamesMap(output)) {
        throw UsageError("'" + output + "' is a map's name, not a " + what +
                         "'s: to draw several maps, use --out-dir DIR");
    }
}

} // namespace vtme::render
