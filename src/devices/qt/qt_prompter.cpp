/*
 * Shows a Prompt as a modal QMessageBox and turns the button that closed it back into a
 * PromptAnswer; beeps through QApplication. The icon and title are set first, then the prompt's
 * button set decides which buttons appear and how the result of exec is read.
 */
#include "devices/qt/qt_prompter.h"

#include "devices/qt/application_title.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace varno::ui {

namespace {
// None, and any value the switch does not list, fall through to NoIcon.
QMessageBox::Icon ToQtIcon(PromptIcon icon)
{
    switch (icon) {
    case PromptIcon::Information:
        return QMessageBox::Information;
    case PromptIcon::Exclamation:
        return QMessageBox::Warning;
    case PromptIcon::Error:
        return QMessageBox::Critical;
    case PromptIcon::Question:
        return QMessageBox::Question;
    case PromptIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}
} // namespace

PromptAnswer QtPrompter::Ask(const Prompt& prompt)
{
    QMessageBox box(QApplication::activeWindow());
    // An empty prompt title falls back to the application's title.
    box.setWindowTitle(QString::fromStdString(prompt.Title.empty() ? ApplicationTitle() : prompt.Title));
    // File names may hold characters that rich text would swallow.
    box.setTextFormat(Qt::PlainText);
    box.setText(QString::fromStdString(prompt.Text));
    box.setIcon(ToQtIcon(prompt.Icon));
    if (prompt.Buttons == PromptButtons::YesNo) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
        // Only Yes answers Yes; any other result of exec, such as closing the window, answers No.
        return box.exec() == QMessageBox::Yes ? PromptAnswer::Yes : PromptAnswer::No;
    }
    box.setStandardButtons(QMessageBox::Ok);
    box.setDefaultButton(QMessageBox::Ok);
    QAbstractButton* action = nullptr;
    if (prompt.Buttons == PromptButtons::OkAndAction)
        action = box.addButton(QString::fromStdString(prompt.Action), QMessageBox::ActionRole);
    box.exec();
    // Action is returned only when the extra button exists and was the one clicked; any other way
    // of closing the box answers Ok.
    return action && box.clickedButton() == action ? PromptAnswer::Action : PromptAnswer::Ok;
}

void QtPrompter::Beep()
{
    QApplication::beep();
}

} // namespace varno::ui
