#pragma once

#include "logbook/core/Dates.h"
#include "logbook/core/EntryRules.h"
#include "logbook/core/FillTripList.h"
#include "logbook/core/FixedText.h"
#include "logbook/core/Parameters.h"
#include "logbook/dialogs/NoticeWindow.h"
#include "logbook/journal/TripFile.h"
#include "logbook/window/LogbookWindow.h"
#include "logbook/window/TripListView.h"
#include "runtime/window/Keyboard.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <string>

// Failures show texts as texts.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace kw::test {

// A temporary data folder with an open trip file, default parameters and a logbook window on them.
// Notices are answered by the seam and logged; nothing waits for a person.
class LogbookFixture : public ::testing::Test {
public:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        qputenv("KILOMETERWART_HIVE", dir_.filePath(QStringLiteral("hive")).toLocal8Bit());
        tripPath_ = dir_.filePath(QStringLiteral("Kilometerwart.dat")).toStdString();
        parameterPath_ = dir_.filePath(QStringLiteral("Para.dat")).toStdString();
        TripFile::Create(tripPath_);
        ASSERT_EQ(file_.Open(tripPath_), 0);
        NoticeTestSeam::Reset();
        NoticeTestSeam::SetNextAnswers({});
        NoticeWindowPresenter notices;
        ASSERT_TRUE(ReadParameters(parameterPath_, parameters_, notices));
    }

    void TearDown() override {
        window_.reset();
        file_.Close();
        NoticeTestSeam::Reset();
    }

    static TripRecord Trip(int vehicle, std::uint32_t date, int startKm, int endKm, const char* text1,
                           const char* text2 = "") {
        TripRecord trip{};
        ClearRecord(trip);
        trip.AUTONR = static_cast<std::int16_t>(vehicle);
        trip.DATUM = date;
        trip.STARTKM = startKm;
        trip.ENDKM = endKm;
        SetFixedFromUtf8(trip.TEXT1, text1);
        SetFixedFromUtf8(trip.TEXT2, text2);
        return trip;
    }

    void Store(const TripRecord& trip) { ASSERT_EQ(file_.Add(trip), 0); }

    WinFahrtenbuch& OpenWindow(int year = 2014) {
        LogbookSetup setup;
        setup.tripFile = &file_;
        setup.parameters = &parameters_;
        setup.parameterFile = ParameterKeeper(parameterPath_);
        setup.dataFolder = dir_.path().toStdString() + "/";
        setup.year = year;
        setup.companions = companions_;
        setup.endProgram = [this] { ++programEnds_; };
        setup.takenOut = takenOut_;
        window_ = std::make_unique<WinFahrtenbuch>(std::move(setup));
        window_->show();
        Activate();
        return *window_;
    }

    // Active, so that the focus moves as for the user: Enter moves on, and a field is accepted when
    // the focus leaves it. (On the offscreen platform a completion list that closes may leave no
    // window active.)
    void Activate() {
        if (QApplication::activeWindow() != window_.get()) {
            window_->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(window_.get()));
        }
        QCoreApplication::processEvents();
    }

    template <class W> W* Find(const char* name) const {
        W* widget = window_->findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    // The number of the control that has the keyboard.
    static int Focused() { return ControlNumber(QApplication::focusWidget()); }
    QString Text(const char* name) const { return Find<QLabel>(name)->text(); }
    QLineEdit* Field(const char* name) const { return Find<QLineEdit>(name); }

    // Types into a field as the user would and accepts it with Enter.
    void Type(const char* name, const QString& text) {
        QLineEdit* field = Field(name);
        // Going to another field closes a completion list that is still open.
        if (QWidget* popup = QApplication::activePopupWidget()) {
            popup->hide();
        }
        Activate();
        field->setFocus(Qt::OtherFocusReason);
        field->clear();
        // Key by key, so that the field's input rules see each character as typed; while the field's
        // completion list is open, it gets the keys, as the keyboard is its then.
        const auto receiver = [field]() -> QWidget* {
            QWidget* popup = field->completer() != nullptr ? field->completer()->popup() : nullptr;
            return popup != nullptr && popup->isVisible() ? popup : field;
        };
        for (const QChar ch : text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
            QCoreApplication::sendEvent(receiver(), &press);
        }
        QTest::keyClick(receiver(), Qt::Key_Return);
        QCoreApplication::processEvents();
    }
    void TypeTrip(const QString& date, const QString& startKm, const QString& endKm, const QString& text1) {
        Type("dateEdit", date);
        Type("startKmEdit", startKm);
        Type("endKmEdit", endKm);
        Type("text1Edit", text1);
    }
    void Click(const char* name) {
        QTest::mouseClick(Find<QPushButton>(name), Qt::LeftButton);
        QCoreApplication::processEvents();
    }
    void DoubleClickRow(int row) {
        TripListView* list = Find<TripListView>("tripList");
        QTreeWidgetItem* item = list->topLevelItem(row);
        ASSERT_NE(item, nullptr) << "row " << row;
        const QPoint centre = list->visualItemRect(item).center();
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, centre);
        QCoreApplication::processEvents();
    }

    int ListRows() const { return Find<TripListView>("tripList")->topLevelItemCount(); }
    QString Cell(int row, int column) const {
        return Find<TripListView>("tripList")->topLevelItem(row)->text(column);
    }
    // What the trip file holds for the vehicle and year, read past the window.
    TripList FileList(int vehicle, int year) {
        TripList list;
        EXPECT_EQ(FillTripList(file_, static_cast<std::int16_t>(vehicle), year, list), 0);
        return list;
    }
    Parameters SavedParameters() {
        Parameters saved;
        NoticeWindowPresenter notices;
        EXPECT_TRUE(ReadParameters(parameterPath_, saved, notices));
        return saved;
    }
    static std::vector<ShownNotice> Notices() { return NoticeTestSeam::Shown(); }

    QTemporaryDir dir_;
    std::string tripPath_;
    std::string parameterPath_;
    TripFile file_;
    Parameters parameters_;
    LogbookCompanions companions_; // none unless a test gives them
    std::optional<TakenOutTrip> takenOut_;
    int programEnds_ = 0;
    std::unique_ptr<WinFahrtenbuch> window_;
};

} // namespace kw::test
