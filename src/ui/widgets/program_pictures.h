// The program's built-in pictures: its icon and the splash picture.
#pragma once

#include <QPixmap>
#include <QString>

namespace varno::ui {

QPixmap ProgramIcon(int size);
// The splash picture shown when no picture file replaces it: 399 x 239, with the product title.
QPixmap BuiltInSplashPicture(const QString& productTitle);

} // namespace varno::ui
