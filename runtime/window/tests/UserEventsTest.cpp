#include "runtime/window/UserEvents.h"

#include <QCoreApplication>
#include <gtest/gtest.h>
#include <vector>

namespace kw {
namespace {

class EventCatcher : public QObject {
public:
    std::vector<QEvent::Type> caught;

protected:
    bool event(QEvent* event) override {
        if (event->type() >= QEvent::User)
            caught.push_back(event->type());
        return QObject::event(event);
    }
};

TEST(UserEventsTest, PostedEventsArriveInOrderAsTheirOwnTypes) {
    EXPECT_EQ(EventType(UserEvent::ListRefreshed), QEvent::User);
    EXPECT_EQ(EventType(UserEvent::HelpClosed), QEvent::User + 2);

    EventCatcher catcher;
    PostUserEvent(&catcher, UserEvent::HelpClosed);
    PostUserEvent(&catcher, UserEvent::CloseHelp);
    EXPECT_TRUE(catcher.caught.empty());
    QCoreApplication::sendPostedEvents(&catcher);
    const std::vector<QEvent::Type> expected{EventType(UserEvent::HelpClosed),
                                             EventType(UserEvent::CloseHelp)};
    EXPECT_EQ(catcher.caught, expected);

    QEvent closeHelp(EventType(UserEvent::CloseHelp));
    EXPECT_TRUE(IsUserEvent(&closeHelp, UserEvent::CloseHelp));
    EXPECT_FALSE(IsUserEvent(&closeHelp, UserEvent::HelpClosed));
}

} // namespace
} // namespace kw
