/*
 * Helpers for tests that work on real files: whole-file reading and writing, file status, folder
 * listings and a scratch folder that removes itself. Two further functions turn the result of a
 * body into a string to compare, one in the same process and one in a forked child.
 */
#include "filetestkit.h"

#include "editorerror.h"

#include <QCoreApplication>

#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <ftw.h>
#include <iterator>
#include <set>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace filetestkit {

// The marker text keeps an unreadable file apart from an empty one, which gives an empty string.
std::string ReadAll(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return "<unreadable>";
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The mode is set by chmod() once the stream is closed, so the umask does not alter it.
void WriteAll(const std::string &path, const std::string &bytes, mode_t mode)
{
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out)
            throw std::runtime_error("cannot write " + path);
    }
    ::chmod(path.c_str(), mode);
}

struct stat StatOf(const std::string &path)
{
    struct stat st
    {
    };
    // lstat() describes a link itself, not its target. Inode 0 marks a path whose status cannot be
    // had.
    if (::lstat(path.c_str(), &st) != 0)
        st.st_ino = 0;
    return st;
}

std::string ListFolder(const std::string &folder)
{
    // readdir() gives no fixed order; the set sorts the names, so files b and a are listed as "a
    // b".
    std::set<std::string> names;
    if (DIR *dir = ::opendir(folder.c_str())) {
        while (const dirent *entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..")
                names.insert(name);
        }
        ::closedir(dir);
    }
    std::string list;
    for (const auto &name : names)
        list += (list.empty() ? "" : " ") + name;
    return list;
}

ScratchDir::ScratchDir()
{
    std::string pattern = QCoreApplication::applicationDirPath().toStdString() + "/scratch-XXXXXX";
    // mkdtemp() replaces the XXXXXX in the string itself, so pattern holds the real name
    // afterwards.
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a scratch folder");
    mPath = pattern;
}

ScratchDir::~ScratchDir()
{
    ::nftw(
        mPath.c_str(),
        [](const char *name, const struct stat *, int, FTW *) {
            ::remove(name);
            // FTW_DEPTH visits a folder after its contents, so it is empty when removed; FTW_PHYS
            // keeps links from being followed out of the tree. Returning 0 continues the walk.
            return 0;
        },
        16, FTW_DEPTH | FTW_PHYS);
}

std::string RunInChild(const std::function<std::string()> &body)
{
    int channel[2];
    if (::pipe(channel) != 0)
        return "crash: no pipe";
    const pid_t pid = ::fork();
    if (pid < 0)
        return "crash: no fork";
    if (pid == 0) {
        ::close(channel[0]);
        std::string text;
        try {
            text = body();
        } catch (const vtme::EditorError &error) {
            text = error.what();
        } catch (const std::exception &error) {
            text = std::string("crash: ") + error.what();
        }
        const char *data = text.data();
        std::size_t left = text.size();
        while (left > 0) {
            const ssize_t done = ::write(channel[1], data, left);
            if (done <= 0)
                break;
            data += done;
            left -= static_cast<std::size_t>(done);
        }
        ::_exit(0);
    }
    ::close(channel[1]);
    // End of file arrives only when every write end is closed, hence the close above. Reading
    // comes before waitpid(), since a child with more text than the pipe holds would block and
    // never exit.
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(channel[0], buffer, sizeof buffer);
        if (got > 0)
            text.append(buffer, static_cast<std::size_t>(got));
        else if (got == 0 || errno != EINTR)
            break;
    }
    ::close(channel[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "crash: child ended with status " + std::to_string(status);
    return text;
}

// Exceptions other than EditorError pass through to the caller, whereas RunInChild() reports
// standard ones as text.
std::string Outcome(const std::function<void()> &body)
{
    try {
        body();
        return "ok";
    } catch (const vtme::EditorError &error) {
        return error.what();
    }
}

} // namespace filetestkit
