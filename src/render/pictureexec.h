#pragma once

#include <string>

namespace vtme::render {

// The program that draws pictures: vtme-render itself loads no Qt library, so
// that its text modes start as fast as a plain C program; a mode that draws
// hands the whole command line to this one.
inline constexpr const char *PictureProgram = "vtme-render-pictures";

// Where the picture program lies: VTME_PICTURE_DIR, relative to the running
// program's real folder (ProgramFolder, never the PATH), holds it, in the build
// tree as in an installed one.
std::string PictureProgramPath();

// Replaces this process with the picture program, same arguments, same
// standard streams and environment. Returns only on failure, as a FileError
// naming the picture program.
void ExecPictureProgram(char *argv[]);

} // namespace vtme::render
