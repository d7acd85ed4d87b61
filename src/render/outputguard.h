#pragma once

#include <string>
#include <vector>

namespace vtme::render {

// Called by every mode that writes, before it writes anything: each output
// (as it will be opened, links followed, as the write follows them) against
// each input by device and inode. "-" as an input is standard input (when it
// is a file); "-" as an output is never checked. An output that does not
// exist yet clashes with nothing. Throws UsageError "'IN' and 'OUT' are the
// same file".
void RefuseSameFiles(const std::vector<std::string> &inputs,
                     const std::vector<std::string> &outputs);

// A written file named like a map (".map" in any case) is almost surely a map
// typed where the output belongs (vtme-render *.map with two maps). Throws
// UsageError naming the file and what it is (what: "picture", ...).
void RefuseMapName(const std::string &output, const char *what);

} // namespace vtme::render
