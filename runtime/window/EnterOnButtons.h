#pragma once

class QWidget;

namespace kw {

// Enter presses the push button that has the focus, as on Windows; while no button has the focus it
// presses the window's default button (when there is one, visible and enabled). Call it once the
// window's buttons exist. Works beside the program-wide key substitution: a substituted Enter arrives
// here as the key it stands for.
void LetEnterPressFocusedButton(QWidget* window);

} // namespace kw
