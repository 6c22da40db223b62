#include "outbound/request.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "errors/run_error.h"
#include "outbound/node_address.h"
#include "platform/dos_path.h"
#include "support/golden_texts.h"
#include "support/raised_code.h"

namespace repoll::outbound {
namespace {

using errors::ErrorCode;
using testing::raisedBy;

struct NameCutCase {
    const char* item;
    const char* line;  // nullptr: the item is refused
    friend std::ostream& operator<<(std::ostream& out, const NameCutCase& c) {
        return out << c.item;
    }
};

class RequestLine : public ::testing::TestWithParam<NameCutCase> {};

TEST_P(RequestLine, CutsTheNameOutByPosition) {
    const NameCutCase& c = GetParam();
    if (c.line == nullptr) {
        EXPECT_EQ(raisedBy([&] { requestLine(c.item); }), ErrorCode::IllegalFunctionCall) << c.item;
        return;
    }
    EXPECT_EQ(requestLine(c.item), c.line) << c.item;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RequestLine,
    ::testing::Values(NameCutCase{"Error receiving C:\\IN\\NODELIST.ZIP", "NODELIST.ZIP"},
                      NameCutCase{"Error receiving C:\\INBOUND\\FILE.ZIP", "FILE.ZIP"},
                      // Only up to the first "\" of the cut is dropped.
                      NameCutCase{"Error receiving C:\\IN\\FILE.ZIP", "IN\\FILE.ZIP"},
                      NameCutCase{"Error receiving C:\\X\\Y.ZIP", "X\\Y.ZIP"},
                      // Without a "\" the log text before the name stays, on purpose.
                      NameCutCase{"Error receiving FILE.ZIP", "ing FILE.ZIP"},
                      NameCutCase{"Error receiving C:\\IN\\DATA.Z (partial)", "IN\\DATA.Z ("},
                      NameCutCase{"Error receiving C:\\IN\\FILE.Z", "IN\\FILE.Z"},
                      NameCutCase{"Error receiving C:\\IN.BOX\\FILE.ZIP", "IN.BOX"},
                      NameCutCase{"Error receiving C:\\ABCDEFG\\.ZIP", ".ZIP"},
                      // A cut whose only "\" is its last character gives an empty line.
                      NameCutCase{"Error receiving ABCDEFGH.XY\\", ""},
                      NameCutCase{"12345678.ABCDEF", "12345678.ABC"},
                      NameCutCase{"Error receiving NOFILE", nullptr},
                      NameCutCase{"1.2 Error receiving X.ZIP", nullptr},
                      NameCutCase{"1234567.Error receiving X.ZIP", nullptr}));

// Each refusal names the item and why, where it is raised.
TEST(RequestFailedFile, ARefusalNamesTheItemAndWhy) {
    struct RefusalCase {
        const char* why;
        bool polled;
        const char* item;
        errors::FailureCause cause;
    };
    const RefusalCase cases[] = {
        {"no poll yet", false, "Error receiving C:\\IN\\NODELIST.ZIP",
         errors::FailureCause::NoPollBefore},
        // The node of the poll is known before the name is cut.
        {"no poll and no name", false, "Error receiving NOFILE",
         errors::FailureCause::NoPollBefore},
        {"no name", true, "Error receiving NOFILE", errors::FailureCause::NoNameBeforeDot},
    };
    for (const RefusalCase& c : cases) {
        shared::RunContext context;
        if (c.polled) {
            context.lastPoll = {"2:241/12", platform::resolveDosPath("C:\\OUT\\00F1000C.ILO")};
        }
        const std::optional<errors::RunError> error =
            testing::raisedError([&] { requestFailedFile(c.item, context); });
        ASSERT_TRUE(error) << c.why;
        EXPECT_EQ(error->code, ErrorCode::IllegalFunctionCall) << c.why;
        EXPECT_EQ(error->cause, c.cause) << c.why;
        EXPECT_EQ(error->activity, errors::Activity::TakingFileName) << c.why;
        EXPECT_EQ(error->item, c.item) << c.why;
    }
}

// The one rule of the request file's name, for every name the flow path may
// be written in.
TEST(RequestPathOf, IsTheFlowFileWithItsExtensionChanged) {
    struct PathCase {
        const char* flow;
        const char* request;
    };
    const PathCase cases[] = {
        {"C:\\OUT\\00F1000C.ILO", "C:\\OUT\\00F1000C.REQ"},
        {"c:\\out\\00f1000c.ilo", "C:\\OUT\\00F1000C.REQ"},
        {"C:/OUT.BOX//0000FFFE.ILO", "C:/OUT.BOX//0000FFFE.REQ"},
    };
    for (const PathCase& c : cases) {
        const platform::DosPath request = requestPathOf(platform::resolveDosPath(c.flow));
        EXPECT_EQ(request.text, c.request) << c.flow;
        EXPECT_EQ(request.components.back(),
                  std::string_view(c.request).substr(std::string_view(c.request).size() - 12))
            << c.flow;
    }
}

}  // namespace
}  // namespace repoll::outbound
