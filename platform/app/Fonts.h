#pragma once
// The fonts of the programs' forms.

#include <QFont>
#include <QStringList>

namespace platform {

// A sans serif font `pixels` high: the first of `families` the system has, in order of
// preference (the one the forms were designed with first).
QFont formFont(const QStringList& families, int pixels, bool bold);

} // namespace platform
