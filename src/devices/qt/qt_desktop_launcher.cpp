#include "devices/qt/qt_desktop_launcher.h"

#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QUrl>
#ifdef VARNO_HAVE_QTDBUS
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QVariantMap>
#endif

namespace varno::ui {

void QtDesktopLauncher::OpenUrl(const std::string& address)
{
    QDesktopServices::openUrl(QUrl(QString::fromStdString(address)));
}

void QtDesktopLauncher::OpenFolder(const std::string& folder)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(folder)));
}

void QtDesktopLauncher::OpenFile(const std::string& file)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(file)));
}

// The freedesktop notification service on the session bus; the `notify-send` command where the bus
// has none; otherwise nothing. Sent without waiting for an answer.
void QtDesktopLauncher::Notify(const std::string& title, const std::string& text)
{
    const QString summary = QString::fromStdString(title);
    const QString body = QString::fromStdString(text);
#ifdef VARNO_HAVE_QTDBUS
    const QString service = QStringLiteral("org.freedesktop.Notifications");
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected() && bus.interface() && bus.interface()->isServiceRegistered(service)) {
        QDBusMessage message = QDBusMessage::createMethodCall(
            service, QStringLiteral("/org/freedesktop/Notifications"), service, QStringLiteral("Notify"));
        message << QStringLiteral("varno") << 0u << QStringLiteral("video-x-generic") << summary << body
                << QStringList() << QVariantMap() << -1;
        if (bus.send(message))
            return;
    }
#endif
    const QString command = QStandardPaths::findExecutable(QStringLiteral("notify-send"));
    if (!command.isEmpty())
        QProcess::startDetached(command, {summary, body});
}

} // namespace varno::ui
