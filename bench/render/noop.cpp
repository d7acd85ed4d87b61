// Links what vtme-render links (no Qt) and does nothing: the floor of its start-up.
#include "render/commands.h"

int main(int argc, char *argv[])
{
    // Never true; keeps the whole program linked in, as in vtme-render.
    if (argc > 100000) {
        return vtme::render::RunVtmeRender(argc, argv, nullptr);
    }
    return 0;
}
