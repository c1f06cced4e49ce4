#include "media/application_loop.h"

#include <QCoreApplication>
#include <QThread>

namespace varno {

bool ApplicationRunning()
{
    return QCoreApplication::instance() != nullptr;
}

bool InApplicationThread()
{
    QCoreApplication* application = QCoreApplication::instance();
    return application != nullptr && QThread::currentThread() == application->thread();
}

void WakeApplicationThread(void (*drain)())
{
    if (QCoreApplication* application = QCoreApplication::instance())
        QMetaObject::invokeMethod(application, drain, Qt::QueuedConnection);
}

void ProcessApplicationEvents()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

} // namespace varno
