// vtme-render-pictures: the part of vtme-render that draws, with QtGui and the
// editor's surface. vtme-render runs it in its own place for the modes that
// draw; it takes the same command line and answers every mode alike.
#include "render/commands.h"
#include "render/picturemodes.h"

int main(int argc, char *argv[])
{
    vtme::render::PictureModes pictures;
    return vtme::render::RunVtmeRender(argc, argv, &pictures);
}
