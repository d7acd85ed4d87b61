#pragma once

// Shared tools of the fault tests: a scratch folder, whole-file reads and writes,
// the outcome of an editor call as text, and steps run in a forked child.

#include "mapgrid.h"

#include <QTemporaryDir>

#include <functional>
#include <string>

namespace faultkit {

// A QTemporaryDir that hands out paths as the byte strings the map layer takes.
class Scratch
{
public:
    Scratch();
    bool isValid() const { return mDir.isValid(); }
    std::string path() const;
    std::string file(const std::string &name) const { return path() + "/" + name; }

private:
    QTemporaryDir mDir;
};

std::string ReadAll(const std::string &path);
void WriteAll(const std::string &path, const std::string &bytes);
bool Exists(const std::string &path);
// Names in folder, "." and ".." left out, sorted, separated by blanks.
std::string ListFolder(const std::string &folder);

// "ok", or the message of the EditorError that body threw.
std::string Outcome(const std::function<void()> &body);

// Runs body in a forked child and returns its text; a crash or a signal comes back
// as "child died ...". The child never returns into the test framework.
std::string InChild(const std::function<std::string()> &body);

// A grid with its own value in every cell, and one every cell of which is value.
vtme::MapGrid Numbered(int32_t base);
vtme::MapGrid Filled(int32_t value);

// Open descriptors of this process, from /proc/self/fd.
int OpenDescriptors();

} // namespace faultkit
