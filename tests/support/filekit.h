#pragma once

#include <QByteArray>
#include <QString>

#include <string>
#include <sys/stat.h>

// Whole-file reads and writes and folder listings, with paths as the byte strings
// the map layer takes.
namespace vtme::test {

// The file's bytes; empty when it cannot be read.
std::string ReadAll(const std::string &path);
// Throws std::runtime_error when the bytes cannot be written.
void WriteAll(const std::string &path, const std::string &bytes, mode_t mode = 0644);
// lstat of path; st_ino is 0 when there is nothing there.
struct stat StatOf(const std::string &path);
// Names in folder, "." and ".." left out, sorted, separated by blanks.
std::string ListFolder(const std::string &folder);

// The same with Qt's types, for paths the window and its dialogs hand out.
// readFile is empty when the file cannot be read; writeFile replaces the file.
QByteArray ReadFile(const QString &path);
bool WriteFile(const QString &path, const QByteArray &bytes);

// Bytes as QByteArray, so that a failed comparison prints them.
inline QByteArray Q(const std::string &bytes)
{
    return QByteArray::fromStdString(bytes);
}

} // namespace vtme::test
