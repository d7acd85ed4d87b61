// Starts the built editor with the toolkit's standard options, as its manual page
// lists them, and sees that they reach the toolkit: -platform wins over the
// environment, -style and QT_STYLE_OVERRIDE pick the look, and arguments of no
// meaning are ignored.
#include <QEventLoop>
#include <QProcess>
#include <QTest>
#include <QTimer>

namespace {

// The editor makes its file dialogs from its event loop once its window has
// painted. With the shortcut map's log on, the dialog's first button says so:
// the editor's own report that it runs, instead of a guess at how long it takes.
const QByteArray Running = "name = \"backButton\"";
const QByteArray ShortcutLog = "qt.gui.shortcutmap: ";

struct Run
{
    bool finished = false; // ended by itself
    bool running = false;  // reported a painted window and a running event loop
    QByteArray output;     // without the shortcut map's log
};

// Starts the editor offscreen (by the environment) with `args` and the variable
// `extra` ("NAME=value", if any); waits until it ends or reports that it runs
// (its warnings at start-up come before), then stops it. The 60 s guard only
// ends a wait for an editor that hangs.
Run runEditor(const QStringList &args, const QString &extra)
{
    QProcess editor;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("qt.gui.shortcutmap=true"));
    env.remove(QStringLiteral("QT_STYLE_OVERRIDE"));
    if (!extra.isEmpty())
        env.insert(extra.section(QLatin1Char('='), 0, 0), extra.section(QLatin1Char('='), 1));
    editor.setProcessEnvironment(env);
    editor.setProcessChannelMode(QProcess::MergedChannels);
    Run run;
    QByteArray all;
    QEventLoop loop;
    const auto take = [&] {
        all += editor.readAll();
        run.running = all.contains(Running);
        if (run.running)
            loop.quit();
    };
    QObject::connect(&editor, &QProcess::readyRead, &loop, take);
    QObject::connect(&editor, &QProcess::finished, &loop, [&] {
        run.finished = true;
        loop.quit();
    });
    QObject::connect(&editor, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    editor.start(QStringLiteral(VTME_EDITOR), args);
    loop.exec();
    QObject::disconnect(&editor, nullptr, &loop, nullptr);
    if (!run.finished) {
        editor.kill();
        editor.waitForFinished();
    }
    all += editor.readAll();
    for (const QByteArray &line : all.split('\n')) {
        if (!line.startsWith(ShortcutLog))
            run.output += line + '\n';
    }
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

    // A refused platform ends at once, a warning comes at start-up, and every
    // editor that runs says so once its window has painted.
    const Run run = runEditor(args, env);
    QVERIFY2(run.finished == ends, run.output.constData());
    QVERIFY2(run.running == !ends, run.output.constData());
    if (!mentions.isEmpty())
        QVERIFY2(run.output.contains(mentions), run.output.constData());
    if (!absent.isEmpty())
        QVERIFY2(!run.output.contains(absent), run.output.constData());
}

QTEST_GUILESS_MAIN(TestToolkitOptions)
#include "tst_toolkitoptions.moc"
