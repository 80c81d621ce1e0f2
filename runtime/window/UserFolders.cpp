#include "runtime/window/UserFolders.h"

#include <QDir>
#include <QStandardPaths>

namespace kw {

QString DocumentsFolder() {
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QDir(documents).exists()) {
        return documents;
    }
    return QDir::homePath();
}

} // namespace kw
