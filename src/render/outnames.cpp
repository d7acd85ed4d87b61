/*
 * Works out where each map's output goes and makes the folder for it. SettleOutNames only computes
 * and checks, so a clash anywhere in the list is found before MakeOutFolder or a writer touches
 * the disk.
 */
#include "render/outnames.h"

#include "io/fileerrors.h"
#include "io/paths.h"
#include "render/mapinput.h"
#include "render/options.h"
#include "render/report.h"

#include <sys/stat.h>

#include <cerrno>
#include <map>

namespace vtme::render {

bool NamesMap(std::string_view path)
{
    constexpr std::string_view Suffix = ".map";
    if (path.size() < Suffix.size()) {
        return false;
    }
    const std::string_view tail = path.substr(path.size() - Suffix.size());
    for (std::size_t i = 0; i < Suffix.size(); ++i) {
        const char ch = tail[i];
        // Folds ASCII letters only, independent of the locale: "A.MAP" counts as a map.
        if ((ch >= 'A' && ch <= 'Z' ? char(ch - 'A' + 'a') : ch) != Suffix[i]) {
            return false;
        }
    }
    return true;
}

OutNames SettleOutNames(const std::string &folder, const std::vector<std::string> &maps,
                        std::string_view extension, std::string_view verb)
{
    constexpr std::string_view Suffix = ".map";
    OutNames out;
    std::map<std::string, const std::string *> firstMapOf;
    for (const std::string &map : maps) {
        if (IsStdStream(map)) {
            throw UsageError("--out-dir needs map files: standard input has no name");
        }
        std::string name = BaseOf(map);
        // Stricter than NamesMap: only lower case is cut, so "a.MAP" with ".png" gives
        // "a.MAP.png". A bare ".map" keeps its name, while "..map" shrinks to "." and is refused
        // below.
        if (name.size() > Suffix.size() && name.ends_with(Suffix)) {
            name.erase(name.size() - Suffix.size());
        }
        if (name.empty() || name == "." || name == ".." || map.ends_with('/')) {
            throw UsageError("'" + map + "' is not a map file name");
        }
        name += extension;
        // On a clash try_emplace keeps the first entry, so the message can name both maps.
        const auto [it, fresh] = firstMapOf.try_emplace(name, &map);
        if (!fresh) {
            throw UsageError("'" + *it->second + "' and '" + map + "' would both be " +
                             std::string(verb) + " to " + name);
        }
        out.paths.push_back(JoinPath(folder, name));
        out.names.push_back(std::move(name));
    }
    return out;
}

bool MakeOutFolder(const std::string &folder)
{
    bool made = false;
    NamingFile(folder, [&] {
        struct stat st = {};
        if (::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
            return;
        }
        // Makes the last folder of the path only. An existing file of that name makes mkdir fail
        // and is reported.
        if (::mkdir(folder.c_str(), 0777) != 0) {
            ThrowCreateError(errno);
        }
        made = true;
    });
    return made;
}

} // namespace vtme::render
