// VTME_SKIP_MISSING, run by CTest twice: without VTME_NO_SKIP it skips with the
// reason; with it (as CI sets it) the same test function fails, reason included.
#include <QtTest>

#include "missingneed.h"

class TestMissingNeed : public QObject
{
    Q_OBJECT

private slots:
    void missingProgram()
    {
        VTME_SKIP_MISSING("needs vtme-no-such-program (package vtme-no-such-package)");
        QFAIL("went on past a missing program");
    }
};

QTEST_GUILESS_MAIN(TestMissingNeed)
#include "tst_missingneed.moc"
