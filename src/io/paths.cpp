/*
 * Splits and joins paths purely as text, without asking the file system; only ProgramFolder calls
 * the kernel.
 */
#include "io/paths.h"

#include <unistd.h>

#include <climits>

namespace vtme {

std::string FolderOf(const std::string &path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    if (slash == 0) {
        return "/";
    }
    return path.substr(0, slash);
}

// A path ending in a slash has an empty last part: "a/b/" gives "", and FolderOf gives "a/b".
std::string BaseOf(const std::string &path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string JoinPath(std::string_view folder, std::string_view name)
{
    std::string path(folder);
    if (!path.ends_with('/')) {
        path += '/';
    }
    path += name;
    return path;
}

std::string ProgramFolder()
{
    std::string path(PATH_MAX, '\0');
    for (;;) {
        const ssize_t size = ::readlink(SelfExePath, path.data(), path.size());
        if (size < 0) {
            return {};
        }
        // readlink cuts a long name silently, so a result that fills the buffer may be incomplete;
        // only a shorter one is taken.
        if (static_cast<std::size_t>(size) < path.size()) {
            path.resize(static_cast<std::size_t>(size));
            break;
        }
        // Cut short: the name may be longer still.
        path.resize(path.size() * 2);
    }
    return path.substr(0, path.rfind('/') + 1);
}

} // namespace vtme
