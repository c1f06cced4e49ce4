// `AboutWindow`: the product name with its version and the web site link.
#pragma once

#include "devices/desktop_launcher.h"
#include "profiles/global_object.h"

#include <QDialog>

namespace varno::ui {

class AboutWindow : public QDialog
{
public:
    AboutWindow(const ProductInfo& global, DesktopLauncher& desktop, QWidget* parent);

    // Shows the window modally, 360 x 190, centred on its parent.
    void ShowModal();
    // Sizes and centres the window as when it is shown.
    void PrepareShow();
};

} // namespace varno::ui
