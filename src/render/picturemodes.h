#pragma once

#include "render/commands.h"

namespace vtme::render {

// The modes that draw or need Qt otherwise: MAP PNG, --out-dir, --diff and
// --merge with a PNG, --export and --import. A new one is a case of run().
class PictureModes final : public PictureWork
{
public:
    int run(const Options &options) override;
};

} // namespace vtme::render
