#pragma once
// The look ZT's dialogs share: a small bold sans font and fixed sizes.

#include <QFont>
#include <QObject>
#include <QPalette>
#include <QSize>

class QDialog;

namespace desktop {

// A sans serif font `pixels` high, bold.
QFont dialogFont(int pixels);
// Black writing on the light grey of buttons and dialogs.
QPalette dialogPalette();
// Widens the labels and buttons whose caption the font in force would cut (fonts differ between
// machines and scales) and the dialog with them: whatever reached its parent's right margin
// keeps reaching it, so columns stay even.
void fitCaptions(QDialog& dialog);
// Fixes the dialog's client area at `clientSize` and centres it on the screen.
void fixAndCentre(QDialog& dialog, QSize clientSize);

// `control` with its name as object name, so that tools and tests find it by that name.
template <class Control> Control* named(Control* control, const char* name)
{
    control->setObjectName(QString::fromLatin1(name));
    return control;
}

} // namespace desktop
