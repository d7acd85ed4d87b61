#include "faultkit.h"

#include "editorerror.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace faultkit {

Scratch::Scratch() : mDir(QDir::tempPath() + QStringLiteral("/vtme-fault-XXXXXX")) {}

std::string Scratch::path() const
{
    return QFile::encodeName(mDir.path()).toStdString();
}

std::string ReadAll(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const std::string &path, const std::string &bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

bool Exists(const std::string &path)
{
    struct stat st
    {
    };
    return ::lstat(path.c_str(), &st) == 0;
}

std::string ListFolder(const std::string &folder)
{
    std::vector<std::string> names;
    if (DIR *dir = ::opendir(folder.c_str())) {
        while (const dirent *entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..")
                names.push_back(name);
        }
        ::closedir(dir);
    }
    std::sort(names.begin(), names.end());
    std::string text;
    for (const std::string &name : names)
        text += (text.empty() ? "" : " ") + name;
    return text;
}

std::string Outcome(const std::function<void()> &body)
{
    try {
        body();
        return "ok";
    } catch (const vtme::EditorError &error) {
        return error.what();
    }
}

std::string InChild(const std::function<std::string()> &body)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return "child died: no pipe";
    const pid_t pid = ::fork();
    if (pid < 0)
        return "child died: no fork";
    if (pid == 0) {
        ::close(fds[0]);
        std::string text;
        try {
            text = body();
        } catch (const std::exception &error) {
            text = std::string("child died: ") + error.what();
        }
        std::size_t done = 0;
        while (done < text.size()) {
            const ssize_t n = ::write(fds[1], text.data() + done, text.size() - done);
            if (n <= 0)
                break;
            done += static_cast<std::size_t>(n);
        }
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string text;
    char buffer[4096];
    ssize_t n = 0;
    while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<std::size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "child died: status " + std::to_string(status) + " after: " + text;
    return text;
}

vtme::MapGrid Numbered(int32_t base)
{
    vtme::MapGrid grid;
    for (int32_t c = 0; c < vtme::MapCols; ++c)
        for (int32_t r = 0; r < vtme::MapRows; ++r)
            grid.SetCell(c, r, base + vtme::CellIndex(c, r));
    return grid;
}

vtme::MapGrid Filled(int32_t value)
{
    vtme::MapGrid grid;
    grid.FillMap(value);
    return grid;
}

int OpenDescriptors()
{
    int count = 0;
    if (DIR *dir = ::opendir("/proc/self/fd")) {
        while (const dirent *entry = ::readdir(dir))
            if (entry->d_name[0] != '.')
                ++count;
        ::closedir(dir);
    }
    return count - 1; // the folder's own descriptor
}

} // namespace faultkit
