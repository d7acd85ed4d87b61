#pragma once

#include <functional>
#include <string>
#include <sys/stat.h>

// Small tools for the file tests: whole-file reads and writes, a scratch folder on
// the build folder's disk, and running a step in a forked child.
namespace filetestkit {

std::string ReadAll(const std::string &path);
void WriteAll(const std::string &path, const std::string &bytes, mode_t mode = 0644);
struct stat StatOf(const std::string &path);
// Names in folder, "." and ".." left out, sorted.
std::string ListFolder(const std::string &folder);

// A fresh folder beside the test binary, removed with everything in it.
class ScratchDir
{
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir &) = delete;
    ScratchDir &operator=(const ScratchDir &) = delete;

    const std::string &path() const { return mPath; }
    std::string file(const std::string &name) const { return mPath + "/" + name; }

private:
    std::string mPath;
};

// Runs body in a forked child and hands back the text it returned. An EditorError
// escaping body comes back as its message, anything else as "crash: ...".
std::string RunInChild(const std::function<std::string()> &body);

// Runs body as an error-catching call: "ok" or the EditorError's message.
std::string Outcome(const std::function<void()> &body);

} // namespace filetestkit
