/*
 * Installs an application-wide event filter for its lifetime that swallows each user input event,
 * keeping a copy with a guarded pointer to its receiver, and on destruction reposts the copies in
 * arrival order.
 */
#include "ui/widgets/held_back_input.h"

#include <QCoreApplication>
#include <QEvent>

namespace varno::ui {

bool IsUserInput(const QEvent& event)
{
    switch (event.type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TabletMove:
    case QEvent::ContextMenu:
        return true;
    default:
        return false;
    }
}

HeldBackInput::HeldBackInput()
{
    if (QCoreApplication* application = QCoreApplication::instance())
        application->installEventFilter(this);
}

HeldBackInput::~HeldBackInput()
{
    if (QCoreApplication* application = QCoreApplication::instance())
        application->removeEventFilter(this);
    // A receiver destroyed meanwhile reads as null, and its event is freed with the vector; each
    // posted event passes to Qt's queue.
    for (auto& [receiver, event] : held_)
        if (receiver)
            QCoreApplication::postEvent(receiver, event.release());
}

bool HeldBackInput::eventFilter(QObject* watched, QEvent* event)
{
    if (!IsUserInput(*event))
        return false;
    // Qt still owns the original event, so a clone is kept; returning true stops its delivery now.
    held_.emplace_back(watched, std::unique_ptr<QEvent>(event->clone()));
    return true;
}

} // namespace varno::ui
