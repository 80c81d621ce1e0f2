#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

namespace kw {

// The result of an import that refused rows: the counts, and every refused row with its reason in a
// list that scrolls and can be selected and copied, as the command line's import writes them. "OK"
// is the default button; "Kopieren" puts the whole result on the clipboard.
class ImportResultWindow final : public QDialog {
    Q_OBJECT
public:
    ImportResultWindow(const QString& summary, const QStringList& refusals, QWidget* parent = nullptr);

    // The result as "Kopieren" copies it: the counts and then one line per refused row.
    QString Text() const;

private:
    QString summary_;
    QStringList refusals_;
};

// Shows the result modal on the logbook window; returns when it has closed.
void ShowImportResult(QWidget* logbookWindow, const QString& summary, const QStringList& refusals);

} // namespace kw
