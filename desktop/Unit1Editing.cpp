// Hotfield editing on the desktop picture and entering director mode: the desktop window's
// handlers that work with the director dialog.

#include "Unit1.h"
#include "Unit2.h"

namespace desktop {

void TForm1::RegieDialog1Click() {}

void TForm1::deletionPass(std::int16_t, std::int16_t) {}

void TForm1::startDrawing(std::int16_t, std::int16_t) {}

void TForm1::Image1MouseMove(std::int16_t, std::int16_t) {}

void TForm1::Image1MouseUp(Qt::MouseButton, std::int16_t, std::int16_t) {}

void TForm1::DrawOutline(std::int16_t, std::int16_t, std::int16_t, std::int16_t) {}

void TForm1::drawAllOutlines() {}

} // namespace desktop
