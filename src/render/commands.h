#pragma once

namespace vtme::render {

struct Options;

// The modes that draw pictures, which only the picture program links.
class PictureWork
{
public:
    virtual ~PictureWork() = default;
    // Does what options ask (NeedsPictures is true) and returns the exit
    // status; failures are thrown as the text modes throw them.
    virtual int run(const Options &options) = 0;
};

// The whole program: reads argv (argv[0] the program's name), does what it
// asks, prints to standard output and error and returns the exit status.
// Without pictures, a mode that draws replaces this process with the picture
// program (ExecPictureProgram), argv unchanged. Never throws.
int RunVtmeRender(int argc, char *argv[], PictureWork *pictures);

} // namespace vtme::render
