#pragma once
// The desktop window's pure rules, free of widgets: where the wallpaper sits on the screen and
// which argument names the theme to load at start.

#include "platform/core/AnsiText.h"

#include <QPoint>
#include <QSize>
#include <QStringList>

namespace desktop {

using platform::AnsiText;

// Where a picture of `picture` size sits so that it is centred on a screen of `screen` size:
// signed division truncating toward zero, negative for pictures larger than the screen.
QPoint centredPosition(QSize screen, QSize picture);

// The first argument as the old command line gave it: the arguments joined by blanks and split
// again at every byte of code 32 or less; quotation marks are ordinary characters. Raises
// "Ungültiger Dateiname" when it cannot be held whole as a file name.
AnsiText firstArgument(const QStringList& arguments);

} // namespace desktop
