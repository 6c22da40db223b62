#include "outbound/request.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "errors/run_error.h"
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

TEST(RequestFailedFile, WithoutAPollTheRunEndsAndTheRequestPathStaysEmpty) {
    shared::RunContext context;
    EXPECT_EQ(raisedBy([&] { requestFailedFile("Error receiving C:\\IN\\NODELIST.ZIP", context); }),
              ErrorCode::IllegalFunctionCall);
    EXPECT_EQ(context.requestPath, "");
}

TEST(RequestFailedFile, TheRequestPathTakesItsFormBeforeTheWindowIsCut) {
    shared::RunContext context;
    context.requestPath = "C:\\OUT\\00F1000C" + std::string(golden::FlowFileExtension);
    EXPECT_EQ(raisedBy([&] { requestFailedFile("Error receiving NOFILE", context); }),
              ErrorCode::IllegalFunctionCall);
    EXPECT_EQ(context.requestPath, "C:\\OUT\\00F1000C" + std::string(golden::RequestFileExtension));
}

}  // namespace
}  // namespace repoll::outbound
