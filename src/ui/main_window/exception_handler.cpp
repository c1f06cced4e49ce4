/*
 * Turns an exception that escapes an event or a guarded action into a shown message. Describe
 * rethrows the captured exception to sort it by type. ShowException adds a closing period and the
 * application title. HandleCurrentException uses the prompter set by InstallExceptionHandler, or
 * writes to standard error when none is set. VarnoApplication::notify wraps each event delivery,
 * so the loop carries on after an error.
 */
#include "ui/main_window/exception_handler.h"

#include "devices/qt/application_title.h"
#include "engine/transcode/ffmpeg_exception.h"

#include <cstdio>

namespace varno::ui {

namespace {
Prompter* installedPrompter = nullptr;

struct ShownError
{
    std::string Message;
    PromptIcon Icon;
};

ShownError Describe(std::exception_ptr error)
{
    try {
        // Rethrowing is how the type of an exception_ptr is read; the engine's catch is tried
        // first, so its errors get the exclamation icon rather than the general error icon.
        std::rethrow_exception(error);
    } catch (const FFmpegException& engineError) {
        return {engineError.what(), PromptIcon::Exclamation};
    } catch (const std::exception& otherError) {
        return {otherError.what(), PromptIcon::Error};
    } catch (...) {
        return {"Unknown error", PromptIcon::Error};
    }
}
} // namespace

std::string WithClosingPeriod(std::string message)
{
    // Example: "Disk full" ends in 'l', which sorts after '.', so it becomes "Disk full."; "Done."
    // and "Done!" end at or below '.' and are left as they are.
    if (!message.empty() && static_cast<unsigned char>(message.back()) > static_cast<unsigned char>('.'))
        message += '.';
    return message;
}

void ShowException(std::exception_ptr error, Prompter& prompter)
{
    ShownError shown = Describe(error);
    prompter.Show(WithClosingPeriod(std::move(shown.Message)), ApplicationTitle(), shown.Icon);
}

void InstallExceptionHandler(Prompter* prompter)
{
    installedPrompter = prompter;
}

void HandleCurrentException()
{
    std::exception_ptr error = std::current_exception();
    if (installedPrompter) {
        ShowException(error, *installedPrompter);
        return;
    }
    // Without a prompter the same text goes to standard error, one line per error.
    std::fprintf(stderr, "%s\n", WithClosingPeriod(Describe(error).Message).c_str());
}

bool VarnoApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        HandleCurrentException();
        // False tells Qt the event was not handled, and the loop goes on.
        return false;
    }
}

} // namespace varno::ui
