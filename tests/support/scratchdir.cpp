/*
 * Makes a uniquely named folder under one of three roots and deletes the whole tree on
 * destruction.
 */
#include "scratchdir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <ftw.h>
#include <stdexcept>

namespace vtme::test {

ScratchDir::ScratchDir(Where where)
{
    const QString pattern = where == BesideBinary
                                ? QCoreApplication::applicationDirPath() + "/scratch-XXXXXX"
                            : where == SystemTemp ? QDir::tempPath() + "/vtme-test-XXXXXX"
                                                  : QStringLiteral("/dev/shm/vtme-test-XXXXXX");
    // mkdtemp overwrites the six X's in place, so it needs this writable copy, which then holds
    // the real path.
    std::string name = QFile::encodeName(pattern).toStdString();
    if (!::mkdtemp(name.data())) {
        throw std::runtime_error("cannot make a scratch folder");
    }
    mPath = name;
}

ScratchDir::~ScratchDir()
{
    ::nftw(
        mPath.c_str(),
        [](const char *name, const struct stat *, int, FTW *) {
            ::remove(name);
            // Zero keeps the walk going. FTW_DEPTH hands over contents before their folder, which
            // must be empty to go; FTW_PHYS keeps it from following links.
            return 0;
        },
        16, FTW_DEPTH | FTW_PHYS);
}

} // namespace vtme::test
