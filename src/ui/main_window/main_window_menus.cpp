// The main window's menus, toolbar and list pop-up, and the rules that enable their items.
#include "profiles/edition.h"
#include "profiles/settings_keys.h"
#include "ui/dialogs/about_window.h"
#include "ui/main_window/exception_handler.h"
#include "ui/main_window/job_list.h"
#include "ui/main_window/main_window.h"
#include "ui/profile_choice/parameter_panel.h"

#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

namespace varno::ui {

namespace {
// SetAllChecks receives these values as int: 0 unchecks every job, 1 checks every job, 2 reverses
// each check.
enum class CheckMode
{
    Uncheck = 0,
    Check = 1,
    Reverse = 2
};
} // namespace

// The action is parented to the window and lives as long as it does; it is not placed in any menu,
// so callers add it. The caption and name are read as Latin-1.
QAction* MainWindow::NewAction(const char* caption, const char* name)
{
    auto* action = new QAction(QString::fromLatin1(caption), this);
    action->setObjectName(QString::fromLatin1(name));
    return action;
}

// Creates the File, Edit, Tools, Help and Related Software menus and the list pop-up, and connects
// each item to its handler. It needs jobListView_ from BuildLayout, and BuildToolBar reuses its
// actions, so it must run between the two. Enabled and checked states are set in aboutToShow, each
// time a menu opens.
void MainWindow::BuildMenus()
{
    addAction_ = NewAction("&Add", "mnuAdd");
    removeAction_ = NewAction("&Remove", "mnuRemove");
    clearAction_ = NewAction("&Clear", "mnuClear");
    startAction_ = NewAction("&Start", "mnuStart");
    // The toolbar's and the output group's settings buttons stay hidden; the menu item opens the dialog.
    settingsAction_ = NewAction("Se&ttings", "mnuSettings");
    exitAction_ = NewAction("&Exit", "mnuExit");
    exitAction_->setShortcut(QKeySequence::Quit);

    QMenu* fileMenu = menuBar()->addMenu("&File");
    fileMenu->addActions({addAction_, removeAction_, clearAction_});
    fileMenu->addSeparator();
    fileMenu->addActions({startAction_, settingsAction_});
    fileMenu->addSeparator();
    fileMenu->addAction(exitAction_);

    QAction* crop = NewAction("&Crop", "mnuCrop");
    QAction* trim = NewAction("&Trim", "mnuTrim");
    effectAction_ = NewAction("&Video Effect && Water Mark", "mnuEffect");
    QAction* subtitles = NewAction("Su&btitles...", "mnuSubtitles");
    QAction* checkAll = NewAction("&Check All", "mnuCheckAll");
    QAction* uncheckAll = NewAction("&Uncheck All", "mnuUncheckAll");
    QAction* reverseCheck = NewAction("&Reverse Check", "mnuReverseCheck");
    QAction* check = NewAction("C&heck", "mnuCheck");
    QAction* uncheck = NewAction("U&ncheck", "mnuUncheck");
    editMenu_ = menuBar()->addMenu("&Edit");
    editMenu_->setObjectName("mnuEditMenu");
    // The crop, trim, effect and subtitle action objects are shared by the Edit menu and the
    // pop-up. UpdateEditCommands and UpdateListPopup each reset their enabled state when their own
    // menu opens.
    editMenu_->addActions({crop, trim, effectAction_, subtitles});
    editMenu_->addSeparator();
    editMenu_->addActions({checkAll, uncheckAll, reverseCheck, check, uncheck});
    connect(editMenu_, &QMenu::aboutToShow, this, [this] { UpdateEditCommands(); });

    QMenu* toolsMenu = menuBar()->addMenu("&Tools");
    QAction* preference = toolsMenu->addAction("&Preference");
    preference->setObjectName("mnuPreference");
    connect(preference, &QAction::triggered, this, [this] { Guarded([this] { ShowPreferences(); }); });
    skinMenu_ = toolsMenu->addMenu("&Skin");
    skinMenu_->setObjectName("mnuSkin");
    // One checkable item per skin, named mnuSkin0 and upward, with index captured by value. Every
    // slot of skinActions_ is filled before SyncSkinChecks dereferences them.
    for (int index = 0; index < kSkinCount; ++index) {
        QAction* item =
            skinMenu_->addAction(QString::fromLatin1(Skins()[static_cast<std::size_t>(index)].Name));
        item->setObjectName(QStringLiteral("mnuSkin%1").arg(index));
        item->setCheckable(true);
        connect(item, &QAction::triggered, this, [this, index] { Guarded([&] { ChooseSkin(index); }); });
        skinActions_[static_cast<std::size_t>(index)] = item;
    }
    SyncSkinChecks();
    connect(skinMenu_, &QMenu::aboutToShow, this, [this] { UpdateSkinMenu(); });

    // Help opens the manual installed with the program; the web pages are the build's, and an entry
    // with nothing to open is left out.
    QMenu* helpMenu = menuBar()->addMenu("&Help");
    QAction* manual = helpMenu->addAction("&Help");
    manual->setObjectName("mnuHelp");
    // With no manual file, the Help item stays hidden rather than opening nothing.
    manual->setVisible(!global_.ManualFile().empty());
    connect(manual, &QAction::triggered, this,
            [this] { services_.Desktop.OpenManual(global_.ManualFile()); });
    AddWebPageItem(helpMenu, "&Web Site", "mnuWebSite", global_.Addresses().WebSite);
    AddWebPageItem(helpMenu, "&Support and Contact", "mnuSupport", global_.Addresses().Support);
    helpMenu->addSeparator();
    QAction* about = helpMenu->addAction("&About");
    about->setObjectName("mnuAbout");
    connect(about, &QAction::triggered, this, [this] { About().ShowModal(); });

    QMenu* related = menuBar()->addMenu("Related Software");
    related->setObjectName("mnuRelated");
    for (const RelatedProgram& program : global_.Addresses().Related)
        AddWebPageItem(related, program.Caption.c_str(), "", program.Address);
    // AddWebPageItem adds nothing for an empty address. If no related program has one, the menu is
    // empty and hidden.
    related->menuAction()->setVisible(!related->isEmpty());

    listPopup_ = new QMenu(this);
    listPopup_->setObjectName("pmnuList");
    QAction* popupAdd = listPopup_->addAction("Add");
    popupAdd->setObjectName("pmnuAdd");
    QAction* popupRemove = listPopup_->addAction("Remove");
    QAction* popupClear = listPopup_->addAction("Clear");
    listPopup_->addSeparator();
    listPopup_->addActions({crop, trim, effectAction_, subtitles});
    listPopup_->addSeparator();
    QAction* information = listPopup_->addAction("Video Infomation");
    information->setObjectName("pmnuInformation");
    listPopup_->addSeparator();
    QAction* popupStart = listPopup_->addAction("Start");
    // These names come from the captions, giving pmnuRemove, pmnuClear and pmnuStart. Add is named
    // separately because UpdateListPopup looks for "pmnuAdd" by name.
    for (QAction* item : {popupRemove, popupClear, popupStart})
        item->setObjectName(QStringLiteral("pmnu") + item->text());
    convertAgainAction_ = listPopup_->addAction("Convert Again");
    convertAgainAction_->setObjectName("pmnuConvertAgain");
    connect(listPopup_, &QMenu::aboutToShow, this, [this] { UpdateListPopup(); });
    connect(jobListView_, &QTreeWidget::customContextMenuRequested, this, [this](const QPoint& position) {
        // The requested position is in viewport coordinates, so it is mapped from the viewport,
        // not from the tree widget.
        listPopup_->popup(jobListView_->viewport()->mapToGlobal(position));
    });

    // The pop-up's own items only forward to the main actions, so each command has one handler.
    connect(popupAdd, &QAction::triggered, addAction_, &QAction::trigger);
    connect(popupRemove, &QAction::triggered, removeAction_, &QAction::trigger);
    connect(popupClear, &QAction::triggered, clearAction_, &QAction::trigger);
    connect(popupStart, &QAction::triggered, startAction_, &QAction::trigger);
    connect(convertAgainAction_, &QAction::triggered, this, [this] { ConvertSelectedAgain(); });
    connect(information, &QAction::triggered, this, [this] { Guarded([this] { ShowFileInformation(); }); });
    connect(trim, &QAction::triggered, this, [this] { Guarded([this] { ShowTrim(); }); });
    connect(crop, &QAction::triggered, this, [this] { Guarded([this] { ShowCrop(); }); });
    connect(effectAction_, &QAction::triggered, this, [this] { Guarded([this] { ShowEffects(); }); });
    connect(subtitles, &QAction::triggered, this, [this] { Guarded([this] { ShowSubtitles(); }); });

    connect(startAction_, &QAction::triggered, this, [this] { Guarded([this] { StartRun(); }); });
    connect(addAction_, &QAction::triggered, this, [this] { Guarded([this] { ChooseFilesToAdd(); }); });
    // After a removal the output names are recomputed and the list saved. The preview stops only
    // once no row is left.
    connect(removeAction_, &QAction::triggered, this, [this] {
        RemoveSelectedJob(*jobListView_);
        RefreshDestinations();
        SaveJobs();
        if (jobListView_->topLevelItemCount() == 0)
            StopPreview();
    });
    connect(clearAction_, &QAction::triggered, this, [this] {
        Guarded([this] {
            // Clearing always stops the preview, since no job remains to show.
            ClearJobs(*jobListView_, component_);
            SaveJobs();
            StopPreview();
        });
    });
    connect(settingsAction_, &QAction::triggered, this,
            [this] { Guarded([this] { ShowSettingsDialog(); }); });
    // Exit goes through close(), so closeEvent's rules apply as they do for the title bar.
    connect(exitAction_, &QAction::triggered, this, &QWidget::close);
    connect(checkAll, &QAction::triggered, this,
            [this] { SetAllChecks(static_cast<int>(CheckMode::Check)); });
    connect(uncheckAll, &QAction::triggered, this,
            [this] { SetAllChecks(static_cast<int>(CheckMode::Uncheck)); });
    connect(reverseCheck, &QAction::triggered, this,
            [this] { SetAllChecks(static_cast<int>(CheckMode::Reverse)); });
    connect(check, &QAction::triggered, this, [this] { SetSelectedCheck(true); });
    connect(uncheck, &QAction::triggered, this, [this] { SetSelectedCheck(false); });
}

// Only an address that is not empty gets an item. The address is captured by value, so the string
// lives as long as the connection.
void MainWindow::AddWebPageItem(QMenu* menu, const char* caption, const char* name,
                                const std::string& address)
{
    if (address.empty())
        return;
    QAction* item = menu->addAction(QString::fromUtf8(caption));
    item->setObjectName(QString::fromLatin1(name));
    connect(item, &QAction::triggered, this, [this, address] { services_.Desktop.OpenUrl(address); });
}

// The toolbar reuses the menu actions, so each button shares its handler and enabled state with
// its menu item. The icons set here also appear in the File menu.
void MainWindow::BuildToolBar()
{
    QToolBar* bar = addToolBar("Commands");
    bar->setObjectName("toolBar");
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    bar->setIconSize(QSize(16, 16));

    addAction_->setIcon(style()->standardIcon(QStyle::SP_FileDialogNewFolder));
    removeAction_->setIcon(style()->standardIcon(QStyle::SP_DialogDiscardButton));
    clearAction_->setIcon(style()->standardIcon(QStyle::SP_DialogResetButton));
    startAction_->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
    exitAction_->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    QAction* editButton = NewAction("&Edit", "tbEdit");
    editButton->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    QAction* settingsButton = NewAction("&Settings", "tbSettings");
    settingsButton->setVisible(false);
    connect(settingsButton, &QAction::triggered, settingsAction_, &QAction::trigger);

    bar->addActions({addAction_, removeAction_, clearAction_, editButton, startAction_, settingsButton});
    bar->addSeparator();
    bar->addAction(exitAction_);
    // The pop-up opens at the Edit button's bottom-left corner, point (0, height) in the button's
    // coordinates.
    connect(editButton, &QAction::triggered, this, [this, bar, editButton] {
        QWidget* button = bar->widgetForAction(editButton);
        listPopup_->popup(button->mapToGlobal(QPoint(0, button->height())));
    });
}

// Runs each time Edit opens. Every Edit item, the check commands included, is enabled only while a
// job is selected.
void MainWindow::UpdateEditCommands()
{
    effectAction_->setVisible(true);
    const bool enabled = HasSelectedJob();
    for (QAction* item : editMenu_->actions())
        item->setEnabled(enabled);
}

// Every pop-up item except Add needs a selected job; separators are skipped. Convert Again also
// needs the current item to be a JobRow whose status is Done: the dynamic_cast gives null for no
// current item or another item type, which disables it.
void MainWindow::UpdateListPopup()
{
    const bool enabled = HasSelectedJob();
    for (QAction* item : listPopup_->actions()) {
        if (!item->isSeparator())
            item->setEnabled(enabled || item->objectName() == "pmnuAdd");
    }
    const auto* row = dynamic_cast<const JobRow*>(jobListView_->currentItem());
    convertAgainAction_->setEnabled(enabled && row && row->Status() == JobStatus::Done);
}

// Re-reads the stored skin index each time the menu opens. A stored value outside the skins' range
// shows no item checked (-1).
void MainWindow::UpdateSkinMenu()
{
    const int stored =
        settings_.ReadInteger(settings::kSection, settings::kSkinIndex, settings::kSkinIndexDefault);
    checkedSkin_ = IsSkinIndex(stored) ? stored : -1;
    SyncSkinChecks();
}

// With a valid checkedSkin_ exactly one item is checked; with -1 none is.
void MainWindow::SyncSkinChecks()
{
    for (int index = 0; index < kSkinCount; ++index)
        skinActions_[static_cast<std::size_t>(index)]->setChecked(index == checkedSkin_);
}

} // namespace varno::ui
