// Starts the built editor with the toolkit's standard options, as its manual page
// lists them, and sees that they reach the toolkit: -platform wins over the
// environment, -style and QT_STYLE_OVERRIDE pick the look, and arguments of no
// meaning are ignored.
#include <QEventLoop>
#include <QProcess>
#include <QTest>
#include <QTimer>

namespace {

// With the toolkit's painting log on, the map surface's first drawing says that
// the editor's event loop runs and has painted its window: its own report, where
// the warnings of start-up come before.
const QByteArray PaintLog = "qt.widgets.painting: ";
const QByteArray MapDrawn = "name=\"imgWork\")";

struct Run
{
    bool finished = false; // ended by itself
    bool running = false;  // drew its map from its event loop
    QByteArray output;     // without the painting log
};

// Starts the editor offscreen (by the environment) with `args` and the variable `extra`
// ("NAME=value", if any); waits until it ends, or until it has drawn its map and its
// output holds `until` (if given), then stops it. The 60 s guard only ends the wait
// for an editor that hangs.
Run RunEditor(const QStringList &args, const QString &extra, const QByteArray &until)
{
    QProcess editor;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("qt.widgets.painting=true"));
    env.remove(QStringLiteral("QT_STYLE_OVERRIDE"));
    if (!extra.isEmpty()) {
        env.insert(extra.section(QLatin1Char('='), 0, 0), extra.section(QLatin1Char('='), 1));
    }
    editor.setProcessEnvironment(env);
    editor.setProcessChannelMode(QProcess::MergedChannels);
    Run run;
    QByteArray all;
    QEventLoop loop;
    const auto take = [&] {
        all += editor.readAll();
        for (;;) {
            const qsizetype end = all.indexOf('\n');
            if (end < 0) {
                break;
            }
            const QByteArray line = all.left(end + 1);
            all.remove(0, end + 1);
            if (!line.startsWith(PaintLog)) {
                run.output += line;
            } else if (line.contains(MapDrawn)) {
                run.running = true;
            }
        }
        if (run.running && (until.isEmpty() || run.output.contains(until))) {
            loop.quit();
        }
    };
    QObject::connect(&editor, &QProcess::readyRead, &loop, take);
    bool stopping = false;
    QObject::connect(&editor, &QProcess::finished, &loop, [&] {
        run.finished = !stopping;
        loop.quit();
    });
    QObject::connect(&editor, &QProcess::errorOccurred, &loop, [&](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart) {
            loop.quit();
        }
    });
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    editor.start(QStringLiteral(VTME_EDITOR), args);
    loop.exec();
    if (editor.state() != QProcess::NotRunning) {
        stopping = true;
        editor.kill();
        editor.waitForFinished();
    }
    take();
    run.output += all;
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

    // A refused platform ends at once; a running editor is stopped once it has
    // drawn its map and said what the row waits for.
    const Run run = RunEditor(args, env, ends ? QByteArray() : mentions);
    QVERIFY2(run.finished == ends, run.output.constData());
    QVERIFY2(ends || run.running, run.output.constData());
    if (!mentions.isEmpty()) {
        QVERIFY2(run.output.contains(mentions), run.output.constData());
    }
    if (!absent.isEmpty()) {
        QVERIFY2(!run.output.contains(absent), run.output.constData());
    }
}

QTEST_GUILESS_MAIN(TestToolkitOptions)
#include "tst_toolkitoptions.moc"
