#include "devices/qt/qt_desktop_launcher.h"

#include "devices/desktop_address.h"

#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QtGlobal>
#ifdef VARNO_HAVE_QTDBUS
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QVariantMap>
#endif

namespace varno::ui {

namespace {

bool Refused(const std::string& reason)
{
    qWarning("%s", reason.c_str());
    return false;
}

// Folders, logs and the manual open by their resolved path, so that what opens is what was judged.
bool Open(const DesktopTarget& target)
{
    if (!target.Allowed())
        return Refused(target.Refusal);
    const QString location = QString::fromStdString(target.Location);
    if (target.What != DesktopTarget::Kind::WebPage)
        return QDesktopServices::openUrl(QUrl::fromLocalFile(location));
    const QUrl url(location, QUrl::TolerantMode);
    // The handler goes by the scheme Qt reads, which must be the one judged.
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return Refused("Not opened: \"" + target.Location + "\" is not a valid web address");
    return QDesktopServices::openUrl(url);
}

} // namespace

bool QtDesktopLauncher::OpenUrl(const std::string& address)
{
    return Open(JudgeAddress(address));
}

bool QtDesktopLauncher::OpenFolder(const std::string& folder)
{
    return Open(JudgeAddress(folder));
}

bool QtDesktopLauncher::OpenFile(const std::string& file)
{
    return Open(JudgeLogFile(file));
}

bool QtDesktopLauncher::OpenManual(const std::string& file)
{
    return Open(JudgeManual(file));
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
