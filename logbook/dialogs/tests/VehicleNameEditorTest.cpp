#include "logbook/dialogs/VehicleNameEditor.h"

#include "logbook/core/FixedText.h"
#include "runtime/window/DialogUnits.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace kw {
namespace {

std::array<char, 15> Fixed(const std::string& cp1252) {
    std::array<char, 15> field{};
    SetFixed(field.data(), field.size(), cp1252);
    return field;
}

std::string Text(const std::array<char, 15>& field) {
    return std::string(field.data(), field.size());
}

class VehicleNameEditorTest : public ::testing::Test {
protected:
    VehicleNameEditorTest() {
        logbook.setFont(QFont(QStringLiteral("Arial"), 10));
        logbook.resize(600, 400);
        logbook.move(120, 80);
        logbook.show();
    }

    // Runs the editor for `vehicle` and lets `script` work on it while it is open.
    bool Edit(int vehicle, std::array<char, 15>& name,
              const std::function<void(VehicleNameEditor&)>& script) {
        QTimer::singleShot(0, &logbook, [this, script] {
            auto* editor = logbook.findChild<VehicleNameEditor*>();
            ASSERT_NE(editor, nullptr);
            script(*editor);
            // A script whose keys did not end the editor must not hang the test.
            if (editor->isVisible())
                editor->done(-1);
        });
        return EditVehicleName(&logbook, vehicle, name);
    }

    QWidget logbook;
};

// Types text as a keyboard would, letters outside ASCII included.
void Type(QWidget* field, const QString& text) {
    for (const QChar c : text) {
        const int key = c.toUpper().unicode();
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(field, &press);
        QApplication::sendEvent(field, &release);
    }
}

QLineEdit* Field(VehicleNameEditor& editor) {
    return editor.findChild<QLineEdit*>(QStringLiteral("name"));
}

struct KeyCase {
    const char* what;
    std::string before; // Windows-1252
    bool clear;
    QString typed;
    Qt::Key key;
    bool stored;
    std::string after; // Windows-1252, blank-padded to 15
};

void PrintTo(const KeyCase& c, std::ostream* os) {
    *os << c.what;
}

class EditorKeys : public VehicleNameEditorTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(EditorKeys, StoreOrKeepTheName) {
    const KeyCase& c = GetParam();
    auto name = Fixed(c.before);
    const bool stored = Edit(2, name, [&c](VehicleNameEditor& editor) {
        QLineEdit* field = Field(editor);
        ASSERT_NE(field, nullptr);
        if (c.clear)
            field->clear();
        Type(field, c.typed);
        QTest::keyClick(field, c.key);
    });
    EXPECT_EQ(stored, c.stored);
    EXPECT_EQ(Text(name), c.after);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, EditorKeys,
    ::testing::Values(
        KeyCase{"EnterStores", "Golf", false, QStringLiteral(" GTI"), Qt::Key_Return, true,
                "Golf GTI       "},
        KeyCase{"KeypadEnterStores", "", false, QStringLiteral("Bus"), Qt::Key_Enter, true,
                "Bus            "},
        KeyCase{"TabStores", "Golf", false, QStringLiteral("!"), Qt::Key_Tab, true, "Golf!          "},
        KeyCase{"EscKeeps", "Golf", false, QStringLiteral(" GTI"), Qt::Key_Escape, false, "Golf           "},
        KeyCase{"ClearedStoresBlanks", "Golf", true, QString(), Qt::Key_Return, true, std::string(15, ' ')},
        KeyCase{"FifteenCharactersAtMost", "", false, QStringLiteral("ABCDEFGHIJKLMNOPQRST"), Qt::Key_Return,
                true, "ABCDEFGHIJKLMNO"},
        KeyCase{"LeadingBlanksKept", "", false, QStringLiteral("  Kombi"), Qt::Key_Tab, true,
                "  Kombi        "},
        KeyCase{"Windows1252Letters", "", false, QStringLiteral("Käfer 5€"), Qt::Key_Return, true,
                "K\xE4"
                "fer 5\x80       "},
        KeyCase{"LettersBeyondWindows1252Refused", "", false, QStringLiteral("A\u0416B"), Qt::Key_Return,
                true, "AB             "}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.what); });

TEST_F(VehicleNameEditorTest, ShowsTheNameWithoutTrailingBlanks) {
    auto name = Fixed("  Caddy \xFC");
    QString shown;
    Edit(3, name, [&shown](VehicleNameEditor& editor) {
        shown = Field(editor)->text();
        editor.close();
    });
    EXPECT_EQ(shown, QStringLiteral("  Caddy ü"));
}

TEST_F(VehicleNameEditorTest, CloseRequestStoresNothing) {
    auto name = Fixed("Golf");
    const bool stored = Edit(1, name, [](VehicleNameEditor& editor) {
        Type(Field(editor), QStringLiteral("XYZ"));
        editor.close();
    });
    EXPECT_FALSE(stored);
    EXPECT_EQ(Text(name), "Golf           ");
}

// Base units 8 by 16 pixels: one dialog unit is 2 pixels across and 2 down.
TEST(VehicleNameEditorPlace, CoversTheVehiclesButton) {
    const DialogUnits units(8, 16);
    const QPoint logbook(100, 50);
    const QPoint expected[] = {{214, 110}, {364, 110}, {514, 110}, {664, 110}};
    for (int vehicle = 1; vehicle <= 4; ++vehicle)
        EXPECT_EQ(VehicleNameEditor::PlaceOver(logbook, units, vehicle), expected[vehicle - 1]) << vehicle;
}

TEST_F(VehicleNameEditorTest, OpensOverTheButtonInTheLogbookWindowsUnits) {
    const DialogUnits units(logbook.font());
    for (int vehicle = 1; vehicle <= 4; ++vehicle) {
        auto name = Fixed("");
        QRect geometry;
        Edit(vehicle, name, [&geometry](VehicleNameEditor& editor) {
            geometry = editor.geometry();
            editor.close();
        });
        EXPECT_EQ(geometry.topLeft(), VehicleNameEditor::PlaceOver(logbook.pos(), units, vehicle)) << vehicle;
        EXPECT_EQ(geometry.size(), units.ToPixels(QSize(63, 9))) << vehicle;
    }
}

} // namespace
} // namespace kw
