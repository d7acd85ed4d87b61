#include "atspiguard.h"

#include <QAccessible>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QHash>
#include <QPointer>
#include <QTimer>
#include <QXmlStreamReader>

#include <optional>

namespace vtme {

namespace {

// Where Qt's bridge serves every accessible object (a tree below this path)
// and the name of its connection to the AT-SPI bus.
const QString BridgePath = QStringLiteral("/org/a11y/atspi/accessible");
const QString BridgeConnection = QStringLiteral("a11y");
const QString PropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

class BridgeGuard : public QDBusVirtualObject
{
public:
    explicit BridgeGuard(QDBusVirtualObject *bridge) : QDBusVirtualObject(bridge), mBridge(bridge)
    {}

    QString introspect(const QString &path) const override
    {
        return mBridge ? mBridge->introspect(path) : QString();
    }

    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        if (!mBridge) {
            return false;
        }
        const QString refusal = refusalOf(message);
        if (!refusal.isEmpty()) {
            connection.send(message.createErrorReply(QDBusError::InvalidArgs, refusal));
            return true;
        }
        return mBridge->handleMessage(message, connection);
    }

private:
    // Empty when the bridge can take the message.
    QString refusalOf(const QDBusMessage &message)
    {
        const QString face = message.interface();
        const QString member = message.member();
        const QString signature = message.signature();
        if (face == PropertiesInterface) {
            if (member == QLatin1String("Get") && signature == QLatin1String("ss")) {
                return {};
            }
            if (member == QLatin1String("Set") && signature == QLatin1String("ssv")) {
                return {};
            }
            return QStringLiteral("Only Get(ss) and Set(ssv) of properties are served");
        }
        if (face == QLatin1String("org.a11y.atspi.Value") &&
            member == QLatin1String("SetCurrentValue")) {
            return QStringLiteral("Set the CurrentValue property instead");
        }
        const auto declared = declaredSignature(message.path(), face, member);
        if (declared && *declared != signature) {
            return QStringLiteral("%1.%2 takes (%3), not (%4)")
                .arg(face, member, *declared, signature);
        }
        return {};
    }

    // The in-arguments the bridge declares for face.member, read from its
    // introspection the first time an object offering face is asked; none
    // for what it does not declare.
    std::optional<QString> declaredSignature(const QString &path, const QString &face,
                                             const QString &member)
    {
        if (!mReadFaces.contains(face)) {
            readIntrospection(mBridge->introspect(path));
        }
        const auto found = mSignatures.constFind(face + QLatin1Char('.') + member);
        if (found == mSignatures.constEnd()) {
            return std::nullopt;
        }
        return *found;
    }

    // The bridge's introspection is a run of <interface> elements, no root.
    void readIntrospection(const QString &interfaces)
    {
        QXmlStreamReader reader(QStringLiteral("<node>") + interfaces + QStringLiteral("</node>"));
        QString face;
        QString method;
        while (!reader.atEnd()) {
            reader.readNext();
            if (reader.isStartElement()) {
                const auto name = reader.name();
                const auto attributes = reader.attributes();
                if (name == QLatin1String("interface")) {
                    face = attributes.value(QLatin1String("name")).toString();
                    mReadFaces.insert(face, true);
                } else if (name == QLatin1String("method")) {
                    method = face + QLatin1Char('.') +
                             attributes.value(QLatin1String("name")).toString();
                    mSignatures.insert(method, QString());
                } else if (name == QLatin1String("arg") && !method.isEmpty() &&
                           attributes.value(QLatin1String("direction")) != QLatin1String("out")) {
                    mSignatures[method] += attributes.value(QLatin1String("type"));
                }
            } else if (reader.isEndElement() && reader.name() == QLatin1String("method")) {
                method.clear();
            }
        }
    }

    QPointer<QDBusVirtualObject> mBridge;
    QHash<QString, bool> mReadFaces;
    QHash<QString, QString> mSignatures;
};

// Once the bridge is on the bus, put the guard in its place. The bridge comes
// on a moment after accessibility does: try again a few times meanwhile.
void GuardBridge(int triesLeft)
{
    QDBusConnection bus(BridgeConnection);
    QObject *there = bus.isConnected() ? bus.objectRegisteredAt(BridgePath) : nullptr;
    if (dynamic_cast<BridgeGuard *>(there) != nullptr) {
        return;
    }
    auto *bridge = qobject_cast<QDBusVirtualObject *>(there);
    if (bridge == nullptr) {
        if (triesLeft > 0) {
            QTimer::singleShot(50, [triesLeft] { GuardBridge(triesLeft - 1); });
        }
        return;
    }
    BridgeGuard *guard = nullptr;
    for (QObject *child : bridge->children()) {
        guard = guard != nullptr ? guard : dynamic_cast<BridgeGuard *>(child);
    }
    if (guard == nullptr) {
        guard = new BridgeGuard(bridge); // goes with the bridge
    }
    bus.unregisterObject(BridgePath, QDBusConnection::UnregisterTree);
    if (!bus.registerVirtualObject(BridgePath, guard, QDBusConnection::SubPath)) {
        // Never leave the bus without the bridge.
        bus.registerVirtualObject(BridgePath, bridge, QDBusConnection::SubPath);
    }
}

class ActivationWatch : public QAccessible::ActivationObserver
{
public:
    void accessibilityActiveChanged(bool active) override
    {
        if (active) {
            QTimer::singleShot(0, [] { GuardBridge(100); });
        }
    }
};

} // namespace

void InstallAtSpiGuard()
{
    static ActivationWatch Watch;
    static const bool Installed = [] {
        QAccessible::installActivationObserver(&Watch);
        if (QAccessible::isActive()) {
            Watch.accessibilityActiveChanged(true);
        }
        return true;
    }();
    static_cast<void>(Installed);
}

} // namespace vtme
