/*
 * Finds the picture program beside the running one and replaces this process with it. Control
 * comes back only when that fails, and then leaves as a FileError.
 */
#include "render/pictureexec.h"

#include "io/editorerror.h"
#include "io/fileerrors.h"
#include "io/paths.h"
#include "render/report.h"

#include <unistd.h>

#include <cerrno>

namespace vtme::render {

std::string PictureProgramPath()
{
    const std::string folder = ProgramFolder();
    if (folder.empty()) {
        throw FileError(SelfExePath, 0, "I/O error " + std::to_string(errno));
    }
    return JoinPath(folder + VTME_PICTURE_DIR, PictureProgram);
}

void ExecPictureProgram(char *argv[])
{
    const std::string path = PictureProgramPath();
    ::execv(path.c_str(), argv);
    // Saved at once, because later calls may change errno.
    const int error = errno;
    try {
        ThrowReadOpenError(error, path);
    } catch (const EditorError &failure) {
        throw FileError(path, 0, failure.message() + "; vtme-render needs it to draw pictures");
    }
}

} // namespace vtme::render
