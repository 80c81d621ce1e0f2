#include "logbook/dialogs/ImportResultWindow.h"

#include "runtime/window/DialogUnits.h"

#include <QClipboard>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kw {

ImportResultWindow::ImportResultWindow(const QString& summary, const QStringList& refusals, QWidget* parent)
    : QDialog(parent,
              Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      summary_(summary), refusals_(refusals) {
    setObjectName(QStringLiteral("ImportResultWindow"));
    setWindowTitle(QStringLiteral("CSV importieren"));

    auto* counts = new QLabel(summary, this);
    counts->setObjectName(QStringLiteral("summary"));
    counts->setTextFormat(Qt::PlainText);

    auto* list = new QPlainTextEdit(this);
    list->setObjectName(QStringLiteral("refusals"));
    list->setPlainText(refusals.join(QLatin1Char('\n')));
    list->setReadOnly(true);
    list->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // A refusal of the rules runs long; wrapped, it is read whole, and copied as one line.
    list->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    list->setTabChangesFocus(true);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("ok"));
    ok->setDefault(true);
    QPushButton* copy = buttons->addButton(QStringLiteral("&Kopieren"), QDialogButtonBox::ActionRole);
    copy->setObjectName(QStringLiteral("copy"));
    copy->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(copy, &QPushButton::clicked, this, [this] { QGuiApplication::clipboard()->setText(Text()); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(counts);
    layout->addWidget(list, 1);
    layout->addWidget(buttons);

    const DialogUnits units(font());
    resize(units.ToPixels(QSize(360, 180)));
    ok->setFocus();
}

QString ImportResultWindow::Text() const {
    return summary_ + QLatin1Char('\n') + refusals_.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

void ShowImportResult(QWidget* logbookWindow, const QString& summary, const QStringList& refusals) {
    ImportResultWindow window(summary, refusals, logbookWindow);
    window.setWindowModality(logbookWindow != nullptr ? Qt::WindowModal : Qt::ApplicationModal);
    window.exec();
}

} // namespace kw
