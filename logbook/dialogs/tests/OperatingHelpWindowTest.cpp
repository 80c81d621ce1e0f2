#include "logbook/dialogs/OperatingHelpWindow.h"

#include "runtime/window/UserEvents.h"

#include <QCloseEvent>
#include <QFile>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <gtest/gtest.h>

namespace kw {
namespace {

// Stands in for the logbook window: counts what the help window tells it, and notes whether a
// help window was still running when it was asked to close.
class Owner final : public QWidget {
public:
    int helpClosed = 0;
    int closeRequests = 0;
    bool helpRunningAtClose = false;
    QPointer<OperatingHelpWindow> help;

protected:
    bool event(QEvent* event) override {
        if (IsUserEvent(event, UserEvent::HelpClosed)) {
            ++helpClosed;
            return true;
        }
        return QWidget::event(event);
    }
    void closeEvent(QCloseEvent* event) override {
        ++closeRequests;
        helpRunningAtClose = !help.isNull();
        event->accept();
    }
};

class OperatingHelpTest : public ::testing::Test {
protected:
    OperatingHelpTest() {
        owner.show();
        owner.help = ShowOperatingHelp(&owner);
    }
    // Lets posted events and deferred deletions run until the help window is gone.
    bool HelpGone() {
        return QTest::qWaitFor([this] { return owner.help.isNull(); });
    }
    Owner owner;
};

TEST_F(OperatingHelpTest, EscClosesItAndTellsTheOwner) {
    ASSERT_TRUE(owner.help->isVisible());
    QTest::keyClick(owner.help, Qt::Key_Escape);
    ASSERT_TRUE(HelpGone());
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(owner.helpClosed, 1);
    EXPECT_EQ(owner.closeRequests, 0);
}

TEST_F(OperatingHelpTest, CloseRequestTellsTheOwner) {
    owner.help->close();
    ASSERT_TRUE(HelpGone());
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(owner.helpClosed, 1);
    EXPECT_EQ(owner.closeRequests, 0);
}

TEST_F(OperatingHelpTest, CloseHelpClosesItThenAsksTheOwnerToClose) {
    PostUserEvent(owner.help, UserEvent::CloseHelp);
    ASSERT_TRUE(HelpGone());
    ASSERT_TRUE(QTest::qWaitFor([this] { return owner.closeRequests > 0; }));
    EXPECT_EQ(owner.closeRequests, 1);
    EXPECT_FALSE(owner.helpRunningAtClose);
    EXPECT_EQ(owner.helpClosed, 0);
    EXPECT_FALSE(owner.isVisible());
}

TEST(OperatingHelpWindow, OutlivesItsOwner) {
    auto* owner = new QWidget;
    QPointer<OperatingHelpWindow> help = ShowOperatingHelp(owner);
    delete owner;
    QTest::keyClick(help, Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&help] { return help.isNull(); }));
}

TEST_F(OperatingHelpTest, TitleAndNoSystemMenu) {
    EXPECT_EQ(owner.help->windowTitle(), QStringLiteral("Bedienung"));
    EXPECT_FALSE(owner.help->windowFlags().testFlag(Qt::WindowSystemMenuHint));
    EXPECT_FALSE(owner.help->windowFlags().testFlag(Qt::WindowCloseButtonHint));
}

TEST_F(OperatingHelpTest, InstructionsScrollVertically) {
    auto* page = owner.help->findChild<QScrollArea*>(QStringLiteral("instructions"));
    ASSERT_NE(page, nullptr);
    const QImage instructions = OperatingHelpWindow::RenderInstructions(page->viewport()->width());
    EXPECT_EQ(page->widget()->width(), page->viewport()->width());
    EXPECT_EQ(page->verticalScrollBar()->maximum(), instructions.height() - page->viewport()->height());
    EXPECT_GT(page->verticalScrollBar()->maximum(), 0);
    EXPECT_FALSE(page->horizontalScrollBar()->isVisible());
}

TEST(OperatingInstructions, BlackTextOnAWhitePage) {
    const QImage page = OperatingHelpWindow::RenderInstructions(560);
    ASSERT_EQ(page.width(), 560);
    EXPECT_GT(page.height(), page.width()); // a long page, far taller than the window
    qint64 white = 0, dark = 0, coloured = 0;
    for (int y = 0; y < page.height(); ++y) {
        for (int x = 0; x < page.width(); ++x) {
            const QColor c = page.pixelColor(x, y);
            if (c == Qt::white)
                ++white;
            else if (c.lightness() < 80)
                ++dark;
            if (c.saturation() > 40)
                ++coloured;
        }
    }
    const qint64 all = qint64(page.width()) * page.height();
    EXPECT_GT(white, all / 2);
    EXPECT_GT(dark, all / 100);
    EXPECT_EQ(coloured, 0);
}

TEST(OperatingInstructions, HaveTheTitleAndSevenSections) {
    QFile file(QStringLiteral(":/texts/bedienung.html"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QTextDocument document;
    document.setHtml(QString::fromUtf8(file.readAll()));
    QStringList bold;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QTextCharFormat format = block.begin().fragment().charFormat();
        if (format.fontWeight() >= QFont::Bold && !block.text().startsWith(QStringLiteral("Hinweis")))
            bold << block.text().trimmed();
    }
    const QStringList expected = {QStringLiteral("Mein Kilometer-Wart"),
                                  QStringLiteral("Fahrzeug wählen"),
                                  QStringLiteral("Jahr wählen"),
                                  QStringLiteral("Fahrt eintragen"),
                                  QStringLiteral("Fahrt bearbeiten"),
                                  QStringLiteral("Fahrtenbuch drucken"),
                                  QStringLiteral("Verwaltung"),
                                  QStringLiteral("Datensicherung und Start vom Wechseldatenträger")};
    EXPECT_EQ(bold, expected);
}

// Everything the mouse does in the logbook window has its keys, and the help names them.
TEST(OperatingInstructions, NameTheKeysOfTheLogbookWindow) {
    QFile file(QStringLiteral(":/texts/bedienung.html"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QTextDocument document;
    document.setHtml(QString::fromUtf8(file.readAll()));
    const QString text = document.toPlainText().simplified();
    for (const char* keys : {"drücken F2", "„Fahrt ändern“", "Menütaste oder Umschalt+F10", "Strg+P",
                             "Enter oder Tab übernimmt ihn"}) {
        EXPECT_TRUE(text.contains(QString::fromUtf8(keys))) << keys;
    }
}

} // namespace
} // namespace kw
