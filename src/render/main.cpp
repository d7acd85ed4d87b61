// vtme-render: pictures, checks, texts and diffs of Vantrel maps, without a window.
#include "commands.h"

#include <string>
#include <vector>

int main(int argc, char *argv[])
{
    return vtme::render::RunVtmeRender(std::vector<std::string>(argv + 1, argv + argc));
}
