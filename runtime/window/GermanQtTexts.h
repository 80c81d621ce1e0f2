#pragma once

namespace kw {

// Qt's own dialogs (printer, files, folder choice) speak German like the rest of the programs: loads
// Qt's German texts into the running application. False when they are not installed.
bool InstallGermanQtTexts();

} // namespace kw
