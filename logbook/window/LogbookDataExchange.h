#pragma once

#include <string>

class QWidget;

namespace kw {

// The platform's file dialog for an export (save) or an import: the chosen file as UTF-8, empty when
// the user cancels. `filter` as QFileDialog takes it, e.g. "CSV-Dateien (*.csv)".
std::string ChooseFileWithDialog(QWidget* parent, bool save, const std::string& title,
                                 const std::string& suggestedName, const std::string& filter);

} // namespace kw
