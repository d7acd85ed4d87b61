/*
 * Reads, writes and lists files for tests, once with std::string paths through streams and POSIX
 * calls, once with Qt's types through QFile. Reading and listing turn a failed open into an empty
 * result, so a missing file looks like an empty one. Of the writers, WriteAll throws and WriteFile
 * returns false.
 */
#include "filekit.h"

#include <QFile>

#include <dirent.h>
#include <fstream>
#include <iterator>
#include <set>
#include <stdexcept>

namespace vtme::test {

std::string ReadAll(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteAll(const std::string &path, const std::string &bytes, mode_t mode)
{
    {
        // The inner block closes the stream before chmod, which sets mode exactly, untouched by
        // the umask.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            throw std::runtime_error("cannot write " + path);
        }
    }
    ::chmod(path.c_str(), mode);
}

struct stat StatOf(const std::string &path)
{
    struct stat st
    {
    };
    // A symbolic link is described itself, so a dangling one still counts as present.
    if (::lstat(path.c_str(), &st) != 0) {
        st.st_ino = 0;
    }
    return st;
}

std::string ListFolder(const std::string &folder)
{
    // readdir promises no order; the set sorts by byte value, so "B" comes before "a".
    std::set<std::string> names;
    if (DIR *dir = ::opendir(folder.c_str())) {
        while (const dirent *entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") {
                names.insert(name);
            }
        }
        ::closedir(dir);
    }
    std::string list;
    for (const auto &name : names) {
        list += (list.empty() ? "" : " ") + name;
    }
    return list;
}

QByteArray ReadFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

} // namespace vtme::test
