#pragma once

#include <QString>

namespace kw {

// Where the file dialogs of a run start: the user's documents folder (XDG_DOCUMENTS_DIR on Linux, the
// "Documents" known folder on Windows) when it exists, else the home folder.
QString DocumentsFolder();

} // namespace kw
