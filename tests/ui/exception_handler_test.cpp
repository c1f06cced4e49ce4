/*
 * Tests how exceptions become prompts. A message gets a closing period unless it ends in a
 * character that sorts before the period. An FFmpegException shows an exclamation icon and other
 * exceptions show an error icon, under the application title. A RecordingPrompter collects the
 * prompts for checking. Exceptions that leave an event handler or a Guarded call reach the
 * prompter last given to InstallExceptionHandler.
 */
#include "devices/qt/application_title.h"
#include "devices/recording_prompter.h"
#include "engine/transcode/ffmpeg_exception.h"
#include "ui/main_window/exception_handler.h"

#include <QCoreApplication>
#include <QEvent>
#include <gtest/gtest.h>

namespace varno::test {
namespace {

// '-', '!' and ')' sort before '.', so those messages are kept as they are. '/' sorts just after
// it and gets a period, and so does the escaped last byte, so a high byte counts as sorting after
// the period. An empty message stays empty.
TEST(ExceptionHandler, AppendsAPeriodOnlyAfterCharactersSortingAfterIt)
{
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"Unknown target type", "Unknown target type."},
        {"Frame size 640", "Frame size 640."},
        {"Done.", "Done."},
        {"Stop!", "Stop!"},
        {"(see log)", "(see log)"},
        {"a-", "a-"},
        {"a/", "a/."},
        {"caf\xC3\xA9", "caf\xC3\xA9."},
    };
    for (const auto& [message, shown] : cases)
        EXPECT_EQ(ui::WithClosingPeriod(message), shown) << message;
}

TEST(ExceptionHandler, EngineErrorsGetAnExclamationOthersAnErrorIcon)
{
    ui::SetApplicationTitle("Varno Test");
    RecordingPrompter prompter;
    ui::ShowException(std::make_exception_ptr(FFmpegException("Unknown target type")), prompter);
    ui::ShowException(std::make_exception_ptr(std::runtime_error("'x' is not a valid integer value")),
                      prompter);

    ASSERT_EQ(prompter.prompts.size(), 2u);
    EXPECT_EQ(prompter.prompts[0].Text, "Unknown target type.");
    EXPECT_EQ(prompter.prompts[0].Icon, PromptIcon::Exclamation);
    EXPECT_EQ(prompter.prompts[0].Title, "Varno Test");
    EXPECT_EQ(prompter.prompts[1].Text, "'x' is not a valid integer value.");
    EXPECT_EQ(prompter.prompts[1].Icon, PromptIcon::Error);
}

class ThrowingObject : public QObject
{
protected:
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::User)
            throw FFmpegException("Stream map '3' matches no streams");
        return QObject::event(event);
    }
};

TEST(ExceptionHandler, AnExceptionLeavingAnEventHandlerIsShownAndTheProgramGoesOn)
{
    RecordingPrompter prompter;
    ui::InstallExceptionHandler(&prompter);
    ThrowingObject object;
    QEvent first(QEvent::User);
    QEvent second(QEvent::User);

    QCoreApplication::sendEvent(&object, &first);
    QCoreApplication::sendEvent(&object, &second);
    // The prompter is a local of this test, so the handler is reset before the prompter goes out
    // of scope. Two prompts show that the first throw did not stop the second event from being
    // delivered.
    ui::InstallExceptionHandler(nullptr);

    ASSERT_EQ(prompter.prompts.size(), 2u);
    EXPECT_EQ(prompter.prompts[0].Text, "Stream map '3' matches no streams.");
}

TEST(ExceptionHandler, GuardedRoutesTheErrorToTheInstalledPrompter)
{
    RecordingPrompter prompter;
    ui::InstallExceptionHandler(&prompter);
    ui::Guarded([] { throw std::out_of_range("index out of range"); });
    ui::InstallExceptionHandler(nullptr);
    EXPECT_EQ(prompter.Texts(), std::vector<std::string>{"index out of range."});
}

} // namespace
} // namespace varno::test
