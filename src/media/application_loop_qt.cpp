/*
 * Implements the application-loop calls on QtCore and a Linux eventfd. PrepareApplicationWakeUp
 * runs on the application thread and creates the eventfd and a socket notifier parented to the
 * application object. WakeApplicationThread can then write to that descriptor from any thread, and
 * the notifier's handler reads the counter and calls drain. When there is no descriptor or the
 * write fails, the wake falls back to a queued invoke on the application object.
 */
#include "media/application_loop.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QThread>
#include <atomic>
#include <cstdint>
#include <sys/eventfd.h>
#include <unistd.h>

namespace varno {

namespace {

// The descriptor of the wake-up channel of the running application, -1 without one. The channel goes
// with the application object.
std::atomic<int> wakeUpDescriptor{-1};

} // namespace

bool ApplicationRunning()
{
    return QCoreApplication::instance() != nullptr;
}

bool InApplicationThread()
{
    QCoreApplication* application = QCoreApplication::instance();
    return application != nullptr && QThread::currentThread() == application->thread();
}

void PrepareApplicationWakeUp(void (*drain)())
{
    QCoreApplication* application = QCoreApplication::instance();
    if (application == nullptr || wakeUpDescriptor >= 0)
        return;
    // Non-blocking, so the handler's read never stalls the loop; close-on-exec keeps the
    // descriptor out of child processes.
    const int descriptor = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (descriptor < 0)
        return;
    auto* notifier = new QSocketNotifier(descriptor, QSocketNotifier::Read, application);
    QObject::connect(notifier, &QSocketNotifier::activated, [descriptor, drain] {
        std::uint64_t count = 0;
        // The read resets the counter to zero, so several wakes written before the loop runs lead
        // to a single drain call.
        [[maybe_unused]] ssize_t ignored = ::read(descriptor, &count, sizeof(count));
        drain();
    });
    QObject::connect(notifier, &QObject::destroyed, [descriptor] {
        wakeUpDescriptor = -1;
        ::close(descriptor);
    });
    wakeUpDescriptor = descriptor;
}

void WakeApplicationThread(void (*drain)())
{
    if (const int descriptor = wakeUpDescriptor; descriptor >= 0) {
        const std::uint64_t one = 1;
        if (::write(descriptor, &one, sizeof(one)) == sizeof(one))
            return;
    }
    if (QCoreApplication* application = QCoreApplication::instance())
        QMetaObject::invokeMethod(application, drain, Qt::QueuedConnection);
}

void ProcessApplicationEvents(bool userInput)
{
    QCoreApplication::processEvents(userInput ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
}

} // namespace varno
