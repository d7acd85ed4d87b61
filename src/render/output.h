#pragma once

#include <string>
#include <string_view>

namespace vtme::render {

struct FileError;

inline constexpr std::string_view Program = "vtme-render";

// Exit statuses. --diff answers like diff(1): 0 equal, 1 different, 2 trouble.
inline constexpr int ExitOk = 0;
inline constexpr int ExitFailed = 1;
inline constexpr int ExitUsage = 2;

// Writes every byte to fd; a refusal is a FileError naming the stream.
void WriteFd(int fd, std::string_view bytes, const char *name);

// Every byte to standard output. Throws FileError.
void Out(std::string_view bytes);

// One line to standard error, "vtme-render: " first when named. Errors go out
// as they come; a failing standard error has nowhere to be told.
void Err(std::string_view line, bool named = true);

// The one-line form of error (Describe) to standard error, then its note, if
// any, on a line of its own: the sentence the error box shows after the
// message (where a failed in-place save left the whole old map).
void Report(const FileError &error);

// A note alone, as Report prints it; nothing when it is empty.
void ReportNote(const std::string &note);

} // namespace vtme::render
