#include "logbook/uninstall/UninstallRefusal.h"

#include <gtest/gtest.h>

namespace kw {
namespace {

TEST(UninstallRefusal, EachRefusalIsAMiddleNoticeWithItsReason) {
    using R = os::FolderRefusal;
    for (const R refusal :
         {R::ProgramFolderUnfit, R::DataFolderUnfit, R::DataFolderAboveProgram, R::FolderAboveHome}) {
        const Notice notice = RefusalNotice(refusal);
        EXPECT_TRUE(notice.middle);
        EXPECT_FALSE(notice.question);
        EXPECT_EQ(notice.a, "Deinstallation nicht möglich:");
        EXPECT_EQ(notice.b, os::FolderRefusalReason(refusal));
        EXPECT_FALSE(notice.b.empty());
    }
}

} // namespace
} // namespace kw
