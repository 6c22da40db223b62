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

struct WindowCase {
    const char* item;
    const char* line;  // nullptr: the item is refused
    friend std::ostream& operator<<(std::ostream& out, const WindowCase& c) {
        return out << c.item;
    }
};

class RequestLine : public ::testing::TestWithParam<WindowCase> {};

TEST_P(RequestLine, CutsTheNameOutByPosition) {
    const WindowCase& c = GetParam();
    if (c.line == nullptr) {
        EXPECT_EQ(raisedBy([&] { requestLine(c.item); }), ErrorCode::IllegalFunctionCall) << c.item;
        return;
    }
    EXPECT_EQ(requestLine(c.item), c.line) << c.item;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RequestLine,
    ::testing::Values(WindowCase{"Error receiving C:\\IN\\NODELIST.ZIP", "NODELIST.ZIP"},
                      WindowCase{"Error receiving C:\\INBOUND\\FILE.ZIP", "FILE.ZIP"},
                      // Only up to the first "\" of the window is dropped.
                      WindowCase{"Error receiving C:\\IN\\FILE.ZIP", "IN\\FILE.ZIP"},
                      WindowCase{"Error receiving C:\\X\\Y.ZIP", "X\\Y.ZIP"},
                      // Without a "\" the log text before the name stays, on purpose.
                      WindowCase{"Error receiving FILE.ZIP", "ing FILE.ZIP"},
                      WindowCase{"Error receiving C:\\IN\\DATA.Z (partial)", "IN\\DATA.Z ("},
                      WindowCase{"Error receiving C:\\IN\\FILE.Z", "IN\\FILE.Z"},
                      WindowCase{"Error receiving C:\\IN.BOX\\FILE.ZIP", "IN.BOX"},
                      WindowCase{"Error receiving C:\\ABCDEFG\\.ZIP", ".ZIP"},
                      // A window whose only "\\" is its last character gives an empty line.
                      WindowCase{"Error receiving ABCDEFGH.XY\\", ""},
                      WindowCase{"12345678.ABCDEF", "12345678.ABC"},
                      WindowCase{"Error receiving NOFILE", nullptr},
                      WindowCase{"1.2 Error receiving X.ZIP", nullptr},
                      WindowCase{"1234567.Error receiving X.ZIP", nullptr}));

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
