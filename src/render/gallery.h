#pragma once

namespace vtme::render {

struct Options;

// --gallery DIR MAP...: each map's picture (as --out-dir draws it) and page
// in DIR, and DIR/index.html listing them in the order given. Names are
// settled and checked against the inputs before anything is written; a file
// whose bytes would not change is left as it is. Returns the exit status.
int RenderGallery(const Options &options);

} // namespace vtme::render
