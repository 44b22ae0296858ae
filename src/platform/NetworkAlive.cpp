/*
 * Asks NetworkManager for its State property with one blocking call on the system D-Bus and
 * compares the answer with two states. Each way the question can fail leads to true.
 */
#include "platform/NetworkAlive.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>

namespace platform {

namespace {

// The network manager's overall states that mean no connection at all.
constexpr uint StateDisconnected = 20;
constexpr uint StateDisconnecting = 30;
// The longest the calling thread waits for the reply.
constexpr int AnswerTimeoutMs = 2000;

} // namespace

bool IsNetworkAlive()
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return true;
    QDBusMessage ask = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.NetworkManager"),
        QStringLiteral("/org/freedesktop/NetworkManager"), QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("Get"));
    ask << QStringLiteral("org.freedesktop.NetworkManager") << QStringLiteral("State");
    const QDBusMessage answer = bus.call(ask, QDBus::Block, AnswerTimeoutMs);
    if (answer.type() != QDBusMessage::ReplyMessage || answer.arguments().isEmpty())
        return true;
    bool known = false;
    // Get wraps the property in a D-Bus variant, hence the two unwrapping steps; a value that is
    // no number leaves known false.
    const uint state = answer.arguments().first().value<QDBusVariant>().variant().toUInt(&known);
    return !known || (state != StateDisconnected && state != StateDisconnecting);
}

} // namespace platform
