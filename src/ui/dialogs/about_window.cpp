#include "ui/dialogs/about_window.h"

#include "ui/widgets/program_pictures.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace varno::ui {

AboutWindow::AboutWindow(const ProductInfo& global, DesktopLauncher& desktop, QWidget* parent)
    : QDialog(parent)
{
    setObjectName("frmAbout");
    setWindowTitle("About");
    setModal(true);

    auto* icon = new QLabel(this);
    icon->setPixmap(ProgramIcon(48));
    auto* name = new QLabel(QString::fromStdString(global.ProductTitle() + global.VersionText()), this);
    name->setObjectName("lblAppNameVer");
    // At most 300 wide: beside the icon in the 360-wide window it gets what is left.
    name->setMaximumWidth(300);
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);

    auto* ok = new QPushButton("&Ok", this);
    ok->setObjectName("btnOk");
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(16, 16, 16, 12);
    layout->setHorizontalSpacing(14);
    layout->addWidget(icon, 0, 0, Qt::AlignTop);
    layout->addWidget(name, 0, 1);
    // The web site's link, when the build has one, gets the whole width on a line of its own, so a long
    // address is not cut.
    if (const std::string& site = global.Addresses().WebSite; !site.empty()) {
        const QString address = QString::fromStdString(site);
        auto* link = new QLabel(QStringLiteral("<a href=\"%1\">%1</a>").arg(address.toHtmlEscaped()), this);
        link->setObjectName("lblWebSite");
        link->setTextFormat(Qt::RichText);
        link->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
        connect(link, &QLabel::linkActivated, this,
                [&desktop](const QString& linked) { desktop.OpenUrl(linked.toStdString()); });
        layout->addWidget(link, 1, 0, 1, 2, Qt::AlignTop);
    }
    layout->setRowStretch(1, 1);
    layout->setColumnStretch(1, 1);
    layout->addWidget(ok, 2, 0, 1, 2, Qt::AlignRight);
}

void AboutWindow::PrepareShow()
{
    setFixedSize(360, 190);
    if (parentWidget())
        move(parentWidget()->geometry().center() - rect().center());
}

void AboutWindow::ShowModal()
{
    PrepareShow();
    exec();
}

} // namespace varno::ui
