/*
 * Shows a modal tree of folders only, starting from the caller's folder or the nearest existing
 * one above it. Ok takes the current folder unless the disc check rejects it, and Cancel clears
 * the choice. The tree's current index drives both the Ok button's state and the result, and
 * ChooseFolder returns whatever OkClicked or CancelClicked left in chosenFolder_.
 */
#include "ui/widgets/folder_picker.h"

#include "devices/qt/application_title.h"
#include "profiles/file_locations.h"

#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <filesystem>

namespace varno::ui {

namespace {
constexpr int kWidth = 322;
constexpr int kHeight = 351;
} // namespace

FolderPicker::FolderPicker(Prompter& prompter, DiscCheck isOnDisc, QWidget* parent)
    : QDialog(parent), prompter_(prompter), isOnDisc_(std::move(isOnDisc)),
      model_(new QFileSystemModel(this)), tree_(new QTreeView(this)), okButton_(new QPushButton("Ok", this)),
      cancelButton_(new QPushButton("Cancel", this))
{
    setObjectName("fmDirectory");
    setWindowTitle("Brows");
    setModal(true);

    // Only folders are listed, hidden ones included, without the . and .. entries; the model does
    // not watch the disk, so folders made while the dialog is open may not appear.
    model_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Hidden);
    model_->setOption(QFileSystemModel::DontWatchForChanges, true);
    model_->setRootPath("/");

    tree_->setObjectName("stview_selectdir");
    tree_->setModel(model_);
    // Only the name column stays visible; every later column of the model is hidden.
    for (int column = 1; column < model_->columnCount(); ++column)
        tree_->hideColumn(column);
    tree_->header()->hide();
    tree_->setSelectionMode(QAbstractItemView::SingleSelection);
    tree_->setContextMenuPolicy(Qt::PreventContextMenu);
    okButton_->setObjectName("btnOk");
    cancelButton_->setObjectName("btnCancel");

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(new QLabel("Please select an output directory:", this));
    layout->addWidget(tree_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(okButton_);
    buttons->addWidget(cancelButton_);
    layout->addLayout(buttons);

    connect(tree_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { ApplySelectionRule(); });
    // A right click selects as well as a left one.
    connect(tree_, &QTreeView::pressed, this,
            [this](const QModelIndex& index) { tree_->setCurrentIndex(index); });
    // The model reads folders in the background: as the ones above the start come in, the rows move, and
    // the view keeps the chosen folder in sight rather than the top of the tree.
    connect(model_, &QFileSystemModel::directoryLoaded, this, [this](const QString& loaded) {
        const QModelIndex current = tree_->currentIndex();
        if (current.isValid() && model_->filePath(current).startsWith(loaded))
            tree_->scrollTo(current);
    });
    connect(okButton_, &QPushButton::clicked, this, [this] { OkClicked(); });
    connect(cancelButton_, &QPushButton::clicked, this, [this] { CancelClicked(); });
}

QString FolderPicker::StartFolder(const std::string& current)
{
    std::error_code error;
    std::filesystem::path folder = std::filesystem::path(current).lexically_normal();
    // A trailing separator leaves an empty file name after normalizing, so "/a/b/" is first cut to
    // "/a/b" before the walk.
    if (!folder.has_filename() && folder.has_relative_path())
        folder = folder.parent_path();
    // The walk stops at the root, which has no relative path, and skips relative paths entirely:
    // "/home/u/out/new" with no "new" yields "/home/u/out", while "out" or "" falls through to the
    // home folder. The error code keeps a failed check from throwing; it counts as not a folder.
    while (folder.is_absolute() && folder.has_relative_path()) {
        if (std::filesystem::is_directory(folder, error))
            return QString::fromStdString(folder.string());
        folder = folder.parent_path();
    }
    return QString::fromStdString(HomeFolder());
}

void FolderPicker::PrepareShow(const std::string& current)
{
    setFixedSize(kWidth, kHeight);
    SelectFolder(StartFolder(current));
    // Called directly because SelectFolder may change nothing, and then no currentChanged signal
    // would update the Ok button.
    ApplySelectionRule();
}

std::string FolderPicker::ChooseFolder(const std::string& current)
{
    PrepareShow(current);
    exec();
    return chosenFolder_;
}

void FolderPicker::SelectFolder(const QString& path)
{
    const QModelIndex index = model_->index(path);
    // A path the model cannot map leaves the selection as it was.
    if (!index.isValid())
        return;
    for (QModelIndex parent = index.parent(); parent.isValid(); parent = parent.parent())
        tree_->expand(parent);
    tree_->setCurrentIndex(index);
    tree_->scrollTo(index);
}

std::string FolderPicker::SelectedPath() const
{
    const QModelIndex index = tree_->currentIndex();
    return index.isValid() ? model_->filePath(index).toStdString() : std::string();
}

// Every node of this tree is a folder with a path; only an empty selection cannot be taken.
void FolderPicker::ApplySelectionRule()
{
    okButton_->setEnabled(tree_->currentIndex().isValid());
}

void FolderPicker::OkClicked()
{
    chosenFolder_ = SelectedPath();
    // The disc check is optional; a rejected folder is cleared and reported, and the dialog stays
    // open for another choice.
    if (!chosenFolder_.empty() && isOnDisc_ && isOnDisc_(chosenFolder_)) {
        chosenFolder_.clear();
        prompter_.Show("Output folder cannot be located in CD-ROM.Please select another folder.",
                       ApplicationTitle(), PromptIcon::Information);
        return;
    }
    accept();
}

void FolderPicker::CancelClicked()
{
    chosenFolder_.clear();
    reject();
}

} // namespace varno::ui
