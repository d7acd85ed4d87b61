#include "pictureexec.h"

#include "editorerror.h"
#include "fileerrors.h"
#include "report.h"

#include <unistd.h>

#include <cerrno>
#include <climits>

namespace vtme::render {

std::string PictureProgramPath()
{
    char self[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) {
        throw FileError("/proc/self/exe", 0, "I/O error " + std::to_string(errno));
    }
    // The kernel's link is the real path: the folder of the program itself, not
    // of a link on the PATH that leads to it.
    const std::string program(self, std::size_t(n));
    return program.substr(0, program.rfind('/') + 1) + VTME_PICTURE_DIR + '/' + PictureProgram;
}

void ExecPictureProgram(char *argv[])
{
    const std::string path = PictureProgramPath();
    ::execv(path.c_str(), argv);
    const int error = errno;
    try {
        ThrowReadOpenError(error, path);
    } catch (const EditorError &failure) {
        throw FileError(path, 0, failure.message() + "; vtme-render needs it to draw pictures");
    }
}

} // namespace vtme::render
