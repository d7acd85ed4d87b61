#pragma once

#include "commands.h"

namespace vtme::render {

// The modes that draw: MAP PNG, --out-dir and --diff with a PNG. A new mode
// that draws (or needs Qt otherwise) is a case of run().
class PictureModes final : public PictureWork
{
public:
    int run(const Options &options) override;
};

} // namespace vtme::render
