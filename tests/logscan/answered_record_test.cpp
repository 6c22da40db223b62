#include "logscan/answered_record.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace repoll::logscan {
namespace {

TEST(AnsweredRecord, ItsLineAndItsPath) {
    EXPECT_EQ(answeredRecordLine({"C:\\BT\\BINK.LOG", 4711, 0x1C291CA3}),
              "C:\\BT\\BINK.LOG 4711 1C291CA3\r\n");
    EXPECT_EQ(answeredRecordLine({"C:\\A B\\X.LOG", 0, 0x0000BEEF}),
              "C:\\A B\\X.LOG 0 0000BEEF\r\n");
    shared::RunContext context;
    context.mailerDir = "C:\\MAILER";
    EXPECT_EQ(answeredRecordPath(context), "C:\\MAILER\\REPOLL.DAT");
    context.taskFound = true;
    context.taskId = "12";
    EXPECT_EQ(answeredRecordPath(context), "C:\\MAILER\\REPOLL12.DAT");
}

// Read from the right: the name may hold blanks; anything else is no record.
TEST(AnsweredRecord, IsReadOnlyFromOneLineOfItsForm) {
    struct Case {
        std::string bytes;
        std::optional<AnsweredRecord> record;
    };
    const Case cases[] = {
        {"C:\\BT\\BINK.LOG 4711 1C291CA3\r\n",
         AnsweredRecord{"C:\\BT\\BINK.LOG", 4711, 0x1C291CA3}},
        {"C:\\MY LOGS\\A B.LOG 0 00000000\r\n", AnsweredRecord{"C:\\MY LOGS\\A B.LOG", 0, 0}},
        {"C:\\X 18446744073709551615 FFFFFFFF\r\n",
         AnsweredRecord{"C:\\X", 18446744073709551615U, 0xFFFFFFFF}},
        {"C:\\X 18446744073709551616 FFFFFFFF\r\n", std::nullopt},
        {"C:\\X 4711 1C291CA3", std::nullopt},
        {"C:\\X 4711 1C291CA3\n", std::nullopt},
        {"C:\\X 4711 1C291CA3\r\nC:\\X 4711 1C291CA3\r\n", std::nullopt},
        {"C:\\X 4711 1C291CA3 \r\n", std::nullopt},
        {"C:\\X 4711 1c291ca3\r\n", std::nullopt},
        {"C:\\X 4711 1C291CA\r\n", std::nullopt},
        {"C:\\X 4711 01C291CA3\r\n", std::nullopt},
        {"C:\\X -1 1C291CA3\r\n", std::nullopt},
        {"C:\\X +1 1C291CA3\r\n", std::nullopt},
        {"C:\\X  1C291CA3\r\n", std::nullopt},
        {" 4711 1C291CA3\r\n", std::nullopt},
        {"4711 1C291CA3\r\n", std::nullopt},
        {"\r\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(parseAnsweredRecord(c.bytes), c.record);
    }
}

}  // namespace
}  // namespace repoll::logscan
