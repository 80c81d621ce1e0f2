#pragma once

#include <string>
#include <string_view>

class QWidget;

namespace kw {

// The platform's file dialog for an export (save) or an import: the chosen file as UTF-8, empty when
// the user cancels. `start`: the suggested file of an export, the folder of an import. `filter` as
// QFileDialog takes it, e.g. "CSV-Dateien (*.csv)".
std::string ChooseFileWithDialog(QWidget* parent, bool save, const std::string& title,
                                 const std::string& start, const std::string& filter);

// A vehicle name as part of a file name: what a file name cannot hold becomes "-".
std::string FileNamePart(std::string_view name);

} // namespace kw
