/*
 * Turns a line edit and a drop button into a combo-like chooser whose list is a CatalogPopup
 * placed on the host widget. An application-wide event filter turns presses and releases on the
 * name box into clicks and double clicks, and hides the open list on any left press outside the
 * list, the box and the button. The list also hides when the application stops being active. The
 * main-window kind opens on the stored profile, stores choices at once and places the list above
 * the box. The settings-dialog kind opens on the shown name, only reports choices and places the
 * list below the box.
 */
#include "ui/profile_choice/output_format_box.h"

#include "base/text_rules.h"

#include <QApplication>
#include <QCursor>
#include <QLineEdit>
#include <QMouseEvent>
#include <QToolButton>

namespace varno::ui {

OutputFormatBox::OutputFormatBox(CatalogList& catalog, const IniFile& settings, QLineEdit* edt1,
                                 QToolButton* imgbtn1, QWidget* host, FormatBoxKind kind)
    : QObject(host), catalog_(catalog), settings_(settings), nameBox_(edt1), dropButton_(imgbtn1),
      host_(host), list_(new CatalogPopup(catalog, settings, host)), kind_(kind)
{
    list_->hide();
    // Only the main window's list stores a chosen profile in the settings.
    list_->SetStoresChoice(kind == FormatBoxKind::MainWindow);
    // An open list grows and shrinks with its rows, so an expanded category is not squeezed into the
    // height the collapsed list had.
    list_->onRowsShown = [this] {
        if (list_->isVisible())
            PlaceList();
    };
    list_->onProfileChosen = [this](const CurrentProfile& profile) {
        // The list is hidden before onProfileChosen runs, so the owner sees it closed.
        HideList();
        if (onProfileChosen)
            onProfileChosen(profile);
    };
    QObject::connect(dropButton_, &QToolButton::clicked, this, [this] { DropButtonClicked(); });
    // The filter watches the whole application because presses anywhere must be seen to close the
    // list, and the name box's presses are caught without subclassing it.
    qApp->installEventFilter(this);
    QObject::connect(qApp, &QGuiApplication::applicationStateChanged, this,
                     [this](Qt::ApplicationState state) {
                         if (state != Qt::ApplicationActive)
                             HideList();
                     });
}

void OutputFormatBox::NameBoxClicked()
{
    if (list_->isVisible()) {
        HideList();
        return;
    }
    if (kind_ == FormatBoxKind::SettingsDialog) {
        OpenOnCurrentName();
        return;
    }
    // The catalog is moved to the stored profile first, so the list opens on that row and the
    // pointer is then placed at the row's centre.
    catalog_.SelectStoredProfile(settings_);
    ShowList();
    if (catalog_.ItemIndex() >= 0)
        QCursor::setPos(list_->RowCentre(catalog_.ItemIndex()));
}

void OutputFormatBox::NameBoxDoubleClicked()
{
    if (list_->isVisible()) {
        HideList();
        return;
    }
    if (kind_ == FormatBoxKind::SettingsDialog) {
        OpenOnCurrentName();
        return;
    }
    // A double click, or the drop button, also writes the stored profile's name back into the box,
    // but leaves the pointer where it is.
    nameBox_->setText(QString::fromStdString(catalog_.SelectStoredProfile(settings_)));
    ShowList();
}

void OutputFormatBox::DropButtonClicked()
{
    NameBoxDoubleClicked();
}

// The dialog's list opens on its own profile, which OK has not stored yet; the pointer stays where it is.
void OutputFormatBox::OpenOnCurrentName()
{
    // When currentName is set, it takes precedence over the box's text.
    catalog_.SetItemIndex(catalog_.FindRow(currentName ? currentName() : nameBox_->text().toStdString()));
    ShowList();
}

void OutputFormatBox::HideList()
{
    list_->hide();
}

void OutputFormatBox::ShowList()
{
    // The rows are rebuilt before the list is placed and shown, and the focus moves to the list so
    // that the arrows, Enter and Escape reach its keyPressEvent.
    list_->Refresh();
    PlaceList();
    list_->show();
    list_->raise();
    if (catalog_.ItemIndex() >= 0)
        list_->scrollToItem(list_->item(catalog_.ItemIndex()));
    list_->setFocus();
}

// The main window's list opens upwards: its bottom edge sits on the top of the name box. The dialog's
// opens downwards, overlapping the box's bottom line.
void OutputFormatBox::PlaceList()
{
    const bool downwards = kind_ == FormatBoxKind::SettingsDialog;
    const int height = downwards ? catalog_.DialogListHeight() : catalog_.PopupHeight();
    const QPoint boxTopLeft = nameBox_->mapTo(host_, QPoint(0, 0));
    const QPoint buttonTopRight = dropButton_->mapTo(host_, QPoint(dropButton_->width(), 0));
    const int top =
        downwards ? boxTopLeft.y() + nameBox_->height() - 1 : std::max(0, boxTopLeft.y() - height);
    // The width runs from the box's left edge to the button's right edge, so the list spans both.
    list_->setGeometry(boxTopLeft.x(), top, buttonTopRight.x() - boxTopLeft.x(), height);
}

bool OutputFormatBox::BelongsToBox(const QWidget* widget) const
{
    for (const QWidget* owner : {static_cast<const QWidget*>(list_), static_cast<const QWidget*>(nameBox_),
                                 static_cast<const QWidget*>(dropButton_)}) {
        // isAncestorOf also counts the list's viewport and scroll bars as part of the box.
        if (widget == owner || owner->isAncestorOf(widget))
            return true;
    }
    return false;
}

bool OutputFormatBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == nameBox_) {
        if (event->type() == QEvent::MouseButtonPress) {
            // Only a left press arms a click, and the matching release below fires it.
            clickPending_ = static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
        } else if (event->type() == QEvent::MouseButtonDblClick) {
            // A double click cancels the pending click, so the release after it is not taken as a
            // further click.
            clickPending_ = false;
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
                NameBoxDoubleClicked();
        } else if (event->type() == QEvent::MouseButtonRelease && clickPending_) {
            clickPending_ = false;
            // A release after the pointer was dragged off the box is not a click.
            if (nameBox_->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint()))
                NameBoxClicked();
        }
        // Events are never consumed, so the line edit still handles its own presses and selection.
        return false;
    }
    if (event->type() == QEvent::MouseButtonPress && list_->isVisible() &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        const auto* widget = qobject_cast<QWidget*>(watched);
        // The application filter also receives mouse events for objects that are not widgets;
        // these cast to null and are skipped.
        if (widget && !BelongsToBox(widget))
            HideList();
    }
    return false;
}

} // namespace varno::ui
