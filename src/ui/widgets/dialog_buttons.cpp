/*
 * Builds buttons and labels with object names set and lays out the shared button rows; the buttons
 * are parented to the dialog, while each row layout is owned by the layout it is added to.
 */
#include "ui/widgets/dialog_buttons.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace varno::ui {

QPushButton* NamedButton(QWidget* parent, const char* caption, const char* name)
{
    auto* button = new QPushButton(QString::fromLatin1(caption), parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    return button;
}

QLabel* NamedLabel(const char* caption, const char* name, QWidget* parent)
{
    auto* label = new QLabel(QString::fromLatin1(caption), parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

DialogButtons AddDialogButtons(QWidget* dialog, QBoxLayout* layout)
{
    DialogButtons buttons{NamedButton(dialog, "&Default", "btnDefault"), NamedButton(dialog, "&Ok", "btnOk"),
                          NamedButton(dialog, "&Cancel", "btnCancel")};
    auto* row = new QHBoxLayout;
    row->addWidget(buttons.Default);
    // The stretch keeps Default at the left edge and pushes Ok and Cancel to the right as the
    // dialog widens.
    row->addStretch(1);
    row->addWidget(buttons.Ok);
    row->addWidget(buttons.Cancel);
    layout->addLayout(row);
    return buttons;
}

DialogButtons AddOkCancelButtons(QWidget* dialog, QBoxLayout* layout, const char* okCaption,
                                 const char* cancelCaption)
{
    // Default stays null here, so code that handles both kinds of row must check it before use.
    DialogButtons buttons{nullptr, NamedButton(dialog, okCaption, "btnOk"),
                          NamedButton(dialog, cancelCaption, "btnCancel")};
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(buttons.Ok);
    row->addWidget(buttons.Cancel);
    layout->addLayout(row);
    return buttons;
}

} // namespace varno::ui
