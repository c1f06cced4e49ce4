// Push buttons and labels named for their role, and the Default / Ok / Cancel row the settings dialogs share.
#pragma once

class QBoxLayout;
class QLabel;
class QPushButton;
class QWidget;

namespace varno::ui {

// A push button with `caption` and the object name `name`; it does not become a dialog's default button
// on its own.
QPushButton* NamedButton(QWidget* parent, const char* caption, const char* name);

// A label with `caption` and the object name `name`.
QLabel* NamedLabel(const char* caption, const char* name, QWidget* parent);

struct DialogButtons
{
    QPushButton* Default = nullptr;
    QPushButton* Ok = nullptr;
    QPushButton* Cancel = nullptr;
};

// Adds "&Default" at the left and "&Ok", "&Cancel" at the right as the last row of `layout`.
DialogButtons AddDialogButtons(QWidget* dialog, QBoxLayout* layout);

// Adds only the Ok and Cancel buttons, with these captions, at the right as the last row of `layout`.
DialogButtons AddOkCancelButtons(QWidget* dialog, QBoxLayout* layout, const char* okCaption,
                                 const char* cancelCaption);

} // namespace varno::ui
