// vtme-render: pictures, checks, texts and diffs of Vantrel maps, without a
// window. This program links no Qt library; pictures are drawn by
// vtme-render-pictures (picturemain.cpp), which it runs in its place.
#include "render/commands.h"

int main(int argc, char *argv[])
{
    return vtme::render::RunVtmeRender(argc, argv, nullptr);
}
