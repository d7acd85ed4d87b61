// Starts the built editor with the toolkit's standard options, as its manual page
// lists them, and sees that they reach the toolkit: -platform wins over the
// environment, -style and QT_STYLE_OVERRIDE pick the look, and arguments of no
// meaning are ignored.
#include <QElapsedTimer>
#include <QProcess>
#include <QTest>

namespace {

struct Run
{
    bool finished = false; // ended by itself within the wait
    QByteArray output;
};

// Starts the editor offscreen (by the environment) with `args` and the variable `extra`
// ("NAME=value", if any); waits up to `ms` for it to end, or for its output to hold
// `until` if that is given, then stops it.
Run runEditor(const QStringList &args, const QString &extra, const QByteArray &until, int ms)
{
    QProcess editor;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.remove(QStringLiteral("QT_STYLE_OVERRIDE"));
    if (!extra.isEmpty())
        env.insert(extra.section(QLatin1Char('='), 0, 0), extra.section(QLatin1Char('='), 1));
    editor.setProcessEnvironment(env);
    editor.setProcessChannelMode(QProcess::MergedChannels);
    editor.start(QStringLiteral(VTME_EDITOR), args);
    Run run;
    if (!editor.waitForStarted())
        return run;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        run.finished = editor.waitForFinished(100);
        run.output += editor.readAll();
        if (run.finished || (!until.isEmpty() && run.output.contains(until)))
            break;
    }
    if (!run.finished) {
        editor.kill();
        editor.waitForFinished();
    }
    run.output += editor.readAll();
    return run;
}

} // namespace

class TestToolkitOptions : public QObject
{
    Q_OBJECT

private slots:
    void options_data();
    void options();
};

void TestToolkitOptions::options_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("env");
    QTest::addColumn<bool>("ends");           // the editor stops by itself
    QTest::addColumn<QByteArray>("mentions"); // text its output holds, or empty
    QTest::addColumn<QByteArray>("absent");   // text its output must not hold

    // The environment says offscreen; the option names a platform that does not exist,
    // so the toolkit refuses to start and says which one it looked for.
    QTest::newRow("-platform wins over QT_QPA_PLATFORM")
        << QStringList{"-platform", "vtmenosuchplatform"} << QString() << true
        << QByteArray("vtmenosuchplatform") << QByteArray();
    QTest::newRow("-platform offscreen runs")
        << QStringList{"-platform", "offscreen"} << QString() << false << QByteArray()
        << QByteArray("platform plugin");
    // The toolkit names a style it cannot make, so the option reached it; a real one
    // draws without a word.
    QTest::newRow("-style unknown") << QStringList{"-style", "vtmenosuchstyle"} << QString()
                                    << false << QByteArray("vtmenosuchstyle") << QByteArray();
    QTest::newRow("QT_STYLE_OVERRIDE unknown")
        << QStringList() << QStringLiteral("QT_STYLE_OVERRIDE=vtmenosuchstyle") << false
        << QByteArray("vtmenosuchstyle") << QByteArray();
    for (const char *style : {"Fusion", "Windows"}) {
        QTest::newRow(qPrintable(QStringLiteral("-style %1").arg(style)))
            << QStringList{"-style", style} << QString() << false << QByteArray()
            << QByteArray("style");
    }
    QTest::newRow("other arguments ignored")
        << QStringList{"island.map", "--grid", "x"} << QString() << false << QByteArray()
        << QByteArray("island");
}

void TestToolkitOptions::options()
{
    QFETCH(QStringList, args);
    QFETCH(QString, env);
    QFETCH(bool, ends);
    QFETCH(QByteArray, mentions);
    QFETCH(QByteArray, absent);

    // A refused platform ends at once, a warning comes at start-up; with neither to
    // wait for, three seconds let the editor reach its event loop.
    const bool waitsForText = !ends && !mentions.isEmpty();
    const Run run = runEditor(args, env, waitsForText ? mentions : QByteArray(),
                              ends || waitsForText ? 60000 : 3000);
    QVERIFY2(run.finished == ends, run.output.constData());
    if (!mentions.isEmpty())
        QVERIFY2(run.output.contains(mentions), run.output.constData());
    if (!absent.isEmpty())
        QVERIFY2(!run.output.contains(absent), run.output.constData());
}

QTEST_GUILESS_MAIN(TestToolkitOptions)
#include "tst_toolkitoptions.moc"
