// The application-wide exception handler: an error that reaches the window loop is shown and the
// program goes on.
#pragma once

#include "devices/prompter.h"

#include <QApplication>
#include <exception>
#include <string>

namespace varno::ui {

// Appends "." when the message is not empty and its last character sorts after ".".
std::string WithClosingPeriod(std::string message);

// Shows `error` with the application title: engine errors with an exclamation icon, others with an
// error icon.
void ShowException(std::exception_ptr error, Prompter& prompter);

// The prompter the handler shows errors with; nullptr detaches it (errors then go to standard error).
void InstallExceptionHandler(Prompter* prompter);
// Shows the exception being handled; call inside a catch block.
void HandleCurrentException();

// Runs `action`; an exception it throws goes to the handler instead of unwinding through Qt.
template <class Action>
void Guarded(Action&& action)
{
    try {
        action();
    } catch (...) {
        HandleCurrentException();
    }
}

// An application whose event delivery hands escaping exceptions to the handler.
class VarnoApplication : public QApplication
{
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override;
};

} // namespace varno::ui
