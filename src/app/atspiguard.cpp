#include "app/atspiguard.h"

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
const QString AtSpiPrefix = QStringLiteral("org.a11y.atspi.");
const QString TableInterface = QStringLiteral("org.a11y.atspi.Table");
const QString TextInterface = QStringLiteral("org.a11y.atspi.Text");
const QString EditableTextInterface = QStringLiteral("org.a11y.atspi.EditableText");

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
        // Declared, but left without any answer: the caller would wait for
        // its bus's time-out.
        if (face == TextInterface && member == QLatin1String("GetBoundedRanges")) {
            return QStringLiteral("Text.GetBoundedRanges is not served");
        }
        // The bridge serves an interface asked for on an object that lacks it
        // as if the object had it, through a null.
        const QString offered = mBridge->introspect(message.path());
        if (face.startsWith(AtSpiPrefix) &&
            !offered.contains(QStringLiteral("<interface name=\"%1\"").arg(face))) {
            return QStringLiteral("The object offers no %1").arg(face);
        }
        const auto declared = declaredSignature(offered, face, member);
        if (declared && *declared != signature) {
            return QStringLiteral("%1.%2 takes (%3), not (%4)")
                .arg(face, member, *declared, signature);
        }
        if (face == TableInterface) {
            return cellRefusal(message, mArgNames.value(face + QLatin1Char('.') + member));
        }
        if (face == EditableTextInterface && member == QLatin1String("InsertText")) {
            const QString refused = insertLengthRefusal(message);
            if (!refused.isEmpty()) {
                return refused;
            }
        }
        if (face == TextInterface || face == EditableTextInterface) {
            return offsetRefusal(message, mArgNames.value(face + QLatin1Char('.') + member));
        }
        return {};
    }

    // The bridge resizes InsertText's text to the length it is given before
    // inserting it: a length of 2^31 - 1 would make the editor fill and copy
    // gigabytes. No length may go past the text it comes with.
    static QString insertLengthRefusal(const QDBusMessage &message)
    {
        const QList<QVariant> arguments = message.arguments();
        const qsizetype textSize = arguments.value(1).toString().size();
        const int length = arguments.value(2).toInt();
        if (length > textSize) {
            return QStringLiteral("InsertText's length %1 goes past its text of %2")
                .arg(length)
                .arg(textSize);
        }
        return {};
    }

    static QAccessibleInterface *objectAt(const QString &path)
    {
        bool isId = false;
        const QAccessible::Id id = path.section(QLatin1Char('/'), -1).toUInt(&isId);
        return isId ? QAccessible::accessibleInterface(id) : nullptr;
    }

    // Qt's text objects walk every offset between two they are given (a line
    // edit's range extents from -2^31 to 0 takes minutes): an offset or
    // position must lie in the text, or be -1, its end.
    static QString offsetRefusal(const QDBusMessage &message, const QStringList &names)
    {
        QAccessibleInterface *object = objectAt(message.path());
        QAccessibleTextInterface *text = object != nullptr ? object->textInterface() : nullptr;
        if (text == nullptr) {
            return {};
        }
        const int length = text->characterCount();
        const QList<QVariant> arguments = message.arguments();
        for (qsizetype i = 0; i < arguments.size() && i < names.size(); ++i) {
            const int value = arguments[i].toInt();
            const bool isOffset = names[i].endsWith(QLatin1String("ffset")) ||
                                  names[i].endsWith(QLatin1String("Pos")) ||
                                  names[i] == QLatin1String("position");
            if (isOffset && (value < -1 || value > length)) {
                return QStringLiteral("No offset %1 in a text of %2").arg(value).arg(length);
            }
        }
        return {};
    }

    // Qt's tables (its own item views as much as the map) answer a row,
    // column or cell index without a cell with a null the bridge reads
    // through: the cell those arguments name must be there.
    static QString cellRefusal(const QDBusMessage &message, const QStringList &names)
    {
        QAccessibleInterface *object = objectAt(message.path());
        QAccessibleTableInterface *table = object != nullptr ? object->tableInterface() : nullptr;
        if (table == nullptr) {
            return {};
        }
        const QList<QVariant> arguments = message.arguments();
        std::optional<int> row;
        std::optional<int> column;
        for (qsizetype i = 0; i < arguments.size() && i < names.size(); ++i) {
            const int value = arguments[i].toInt();
            if (names[i] == QLatin1String("row")) {
                row = value;
            } else if (names[i] == QLatin1String("column")) {
                column = value;
            } else if (names[i] == QLatin1String("index")) {
                const int columns = table->columnCount();
                if (value < 0 || columns <= 0) {
                    return QStringLiteral("No cell at index %1").arg(value);
                }
                row = value / columns;
                column = value % columns;
            }
        }
        if (!row && !column) {
            return {};
        }
        const int r = row.value_or(0);
        const int c = column.value_or(0);
        const bool inside = r >= 0 && r < table->rowCount() && c >= 0 && c < table->columnCount();
        QAccessibleInterface *cell = inside ? table->cellAt(r, c) : nullptr;
        if (cell == nullptr || cell->tableCellInterface() == nullptr) {
            return QStringLiteral("No cell at row %1, column %2").arg(r).arg(c);
        }
        return {};
    }

    // The in-arguments the bridge declares for face.member, read from the
    // introspection of the first object asked for face; none for what it
    // does not declare.
    std::optional<QString> declaredSignature(const QString &offered, const QString &face,
                                             const QString &member)
    {
        if (!mReadFaces.contains(face)) {
            readIntrospection(offered);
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
                    mArgNames.insert(method, {});
                } else if (name == QLatin1String("arg") && !method.isEmpty() &&
                           attributes.value(QLatin1String("direction")) != QLatin1String("out")) {
                    mSignatures[method] += attributes.value(QLatin1String("type"));
                    mArgNames[method] << attributes.value(QLatin1String("name")).toString();
                }
            } else if (reader.isEndElement() && reader.name() == QLatin1String("method")) {
                method.clear();
            }
        }
    }

    QPointer<QDBusVirtualObject> mBridge;
    QHash<QString, bool> mReadFaces;
    QHash<QString, QString> mSignatures;
    QHash<QString, QStringList> mArgNames;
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
    static ActivationWatch watch;
    static const bool Installed = [] {
        QAccessible::installActivationObserver(&watch);
        if (QAccessible::isActive()) {
            watch.accessibilityActiveChanged(true);
        }
        return true;
    }();
    static_cast<void>(Installed);
}

} // namespace vtme
