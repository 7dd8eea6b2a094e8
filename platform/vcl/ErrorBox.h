#pragma once
// Stand-in for the Windows message box the VCL shows as the error box: a modal message
// box centred on the screen, titled "Error", with the stop icon, the text as plain text (a carriage
// return starts a new line, long lines wrap at half the screen's width) and one "OK" button that
// Enter and Esc press.

#include <QString>

class QWidget;

namespace plavun::vcl {

void ShowErrorBox(const QString& text, QWidget* parent = nullptr);

} // namespace plavun::vcl
