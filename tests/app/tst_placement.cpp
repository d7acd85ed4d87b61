// The window's place and least size under a real window manager: openbox on
// an Xvfb of its own (under-openbox.sh starts both), with a panel of this test
// reserving the top 40 pixels of the screen (a dock window with
// _NET_WM_STRUT_PARTIAL). The window with the frame the manager gives it is
// centred in the work area below the panel, and however small it is asked to
// be (by the program or by another client through the manager), its outer size
// stays at least 640 x 480.
#include "app/mainfrm.h"
#include "windowharness.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QtTest>

#include <xcb/xcb.h>

#include <cstdint>
#include <optional>

using vtme::TfrmMain;

namespace {

constexpr int PanelHeight = 40;

xcb_connection_t *Connection()
{
    const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 != nullptr ? x11->connection() : nullptr;
}

xcb_atom_t Atom(const char *name)
{
    xcb_connection_t *c = Connection();
    const auto cookie = xcb_intern_atom(c, 0, uint16_t(qstrlen(name)), name);
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(c, cookie, nullptr);
    const xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return atom;
}

bool HasProperty(xcb_window_t window, const char *name)
{
    xcb_connection_t *c = Connection();
    const auto cookie = xcb_get_property(c, 0, window, Atom(name), XCB_GET_PROPERTY_TYPE_ANY, 0, 1);
    xcb_get_property_reply_t *reply = xcb_get_property_reply(c, cookie, nullptr);
    const bool has = reply != nullptr && reply->type != XCB_ATOM_NONE;
    free(reply);
    return has;
}

// The root window's _NET_WORKAREA, for a message.
QString WorkArea()
{
    xcb_connection_t *c = Connection();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const auto cookie =
        xcb_get_property(c, 0, root, Atom("_NET_WORKAREA"), XCB_ATOM_CARDINAL, 0, 4);
    xcb_get_property_reply_t *reply = xcb_get_property_reply(c, cookie, nullptr);
    QStringList values;
    if (reply != nullptr && reply->format == 32) {
        const auto *data = static_cast<const uint32_t *>(xcb_get_property_value(reply));
        for (int i = 0; i < xcb_get_property_value_length(reply) / 4; ++i) {
            values << QString::number(data[i]);
        }
    }
    free(reply);
    return values.isEmpty() ? QString("not set") : values.join(',');
}

} // namespace

class TestPlacement : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void centredBelowThePanel();
    void outerSizeNeverUnder640By480_data();
    void outerSizeNeverUnder640By480();

private:
    QWidget mPanel;
    std::optional<vtme::test::EditorWindow> mEditor;
    TfrmMain *mW = nullptr;
};

void TestPlacement::initTestCase()
{
    QVERIFY2(QGuiApplication::platformName() == "xcb" && Connection() != nullptr,
             "runs on X (under-openbox.sh), not " + QGuiApplication::platformName().toUtf8());
    // The panel: a dock along the top edge that reserves its height.
    QScreen *screen = QGuiApplication::primaryScreen();
    const QRect whole = screen->geometry();
    mPanel.setAttribute(Qt::WA_X11NetWmWindowTypeDock);
    mPanel.setGeometry(whole.x(), whole.y(), whole.width(), PanelHeight);
    const auto window = xcb_window_t(mPanel.winId());
    const uint32_t strut[12] = {0, 0, PanelHeight, 0, 0, 0, 0, 0, 0, uint32_t(whole.width() - 1),
                                0, 0};
    const auto reserve = [&] {
        xcb_change_property(Connection(), XCB_PROP_MODE_REPLACE, window,
                            Atom("_NET_WM_STRUT_PARTIAL"), XCB_ATOM_CARDINAL, 32, 12, strut);
        xcb_change_property(Connection(), XCB_PROP_MODE_REPLACE, window, Atom("_NET_WM_STRUT"),
                            XCB_ATOM_CARDINAL, 32, 4, strut);
        xcb_flush(Connection());
    };
    reserve();
    mPanel.show();
    // A manager still starting may take the panel in before it reads struts:
    // once it has (WM_STATE on the panel, a property change this process
    // hears), the reservation is said again, which a running manager follows.
    QVERIFY2(vtme::test::WaitUntil([&] { return HasProperty(window, "WM_STATE"); }),
             "the window manager did not take the panel in");
    reserve();
    QVERIFY2(
        vtme::test::WaitUntil([&] { return screen->availableGeometry().top() == PanelHeight; }),
        qPrintable("the window manager did not reserve the panel's 40 pixels: the work area "
                   "is " +
                   WorkArea() + ", Qt's available area " +
                   QString("%1,%2 %3x%4")
                       .arg(screen->availableGeometry().x())
                       .arg(screen->availableGeometry().y())
                       .arg(screen->availableGeometry().width())
                       .arg(screen->availableGeometry().height())));

    QVERIFY(vtme::test::WriteIni(vtme::test::DefaultIni));
    mEditor.emplace(vtme::test::DefaultIni);
    QVERIFY(mEditor->ok);
    mW = mEditor->get();
}

void TestPlacement::cleanupTestCase()
{
    mW = nullptr;
    mEditor.reset();
    vtme::test::RemoveIni();
}

void TestPlacement::centredBelowThePanel()
{
    const QRect area = mW->screen()->availableGeometry();
    const auto centred = [&] {
        const QRect outer = mW->frameGeometry();
        return outer != mW->geometry() &&
               outer.x() == area.x() + std::max(0, (area.width() - outer.width()) / 2) &&
               outer.y() == area.y() + std::max(0, (area.height() - outer.height()) / 2);
    };
    vtme::test::WaitUntil(centred);
    const QRect outer = mW->frameGeometry();
    QVERIFY2(outer.height() > mW->height(), "no frame from the window manager");
    QCOMPARE(outer.x(), area.x() + std::max(0, (area.width() - outer.width()) / 2));
    QCOMPARE(outer.y(), area.y() + std::max(0, (area.height() - outer.height()) / 2));
    QVERIFY(outer.top() >= PanelHeight);
}

void TestPlacement::outerSizeNeverUnder640By480_data()
{
    QTest::addColumn<bool>("throughTheManager");
    QTest::newRow("the program resizes") << false;
    QTest::newRow("another client asks the manager") << true;
}

void TestPlacement::outerSizeNeverUnder640By480()
{
    QFETCH(bool, throughTheManager);
    const QSize designed(792, 566);
    mW->resize(designed);
    QVERIFY(vtme::test::WaitUntil([&] { return mW->size() == designed; }));
    const QSize frame = mW->frameGeometry().size() - mW->size();
    QVERIFY2(frame.height() > 0, "no frame from the window manager");
    QCOMPARE(mW->minimumSize() + frame, QSize(640, 480));
    if (throughTheManager) {
        // A configure request for 300 x 200, as a pager or xdotool sends:
        // the manager holds it to the window's least size.
        const uint32_t size[2] = {300, 200};
        xcb_configure_window(Connection(), xcb_window_t(mW->winId()),
                             XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
        xcb_flush(Connection());
    } else {
        mW->resize(300, 200);
    }
    const QSize least = QSize(640, 480) - frame;
    QVERIFY2(vtme::test::WaitUntil([&] { return mW->size() == least; }),
             qPrintable(QString("the window is %1 x %2").arg(mW->width()).arg(mW->height())));
    QCOMPARE(mW->frameGeometry().size(), QSize(640, 480));
}

QTEST_MAIN(TestPlacement)
#include "tst_placement.moc"
