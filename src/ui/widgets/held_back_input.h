// A wait on the main thread that keeps serving events (the player's and a run's threads deliver theirs
// through it) must not handle the user's clicks and keys: one could start the waiting handler's work
// again in the middle of it. While this guard lives, the user's input is kept back, and it is handed to
// the event loop in its order once the guard goes.
#pragma once

#include <QObject>
#include <QPointer>
#include <memory>
#include <utility>
#include <vector>

class QEvent;

namespace varno::ui {

class HeldBackInput : public QObject
{
public:
    HeldBackInput();
    ~HeldBackInput() override;

    HeldBackInput(const HeldBackInput&) = delete;
    HeldBackInput& operator=(const HeldBackInput&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::vector<std::pair<QPointer<QObject>, std::unique_ptr<QEvent>>> held_;
};

// True for the events a user makes with the mouse, the keyboard, the wheel or a touch screen.
bool IsUserInput(const QEvent& event);

} // namespace varno::ui
