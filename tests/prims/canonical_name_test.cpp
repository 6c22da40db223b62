#include "prims/canonical_name.h"

#include <gtest/gtest.h>

#include "support/fake_host.h"
#include "support/raised_code.h"

namespace repoll::prims {
namespace {

using repoll::testing::FakeHostScope;
using repoll::testing::raisedCode;

// The canonical name, or "code N" for the refusal.
std::string canonical(std::string_view path) {
    std::string name;
    const int code = raisedCode([&] { name = canonicalFileName(path); });
    return code != 0 ? "code " + std::to_string(code) : name;
}

struct NameCase {
    std::string_view path;
    std::string_view canonical;
};

// Current drive C, current directory \BT; D stands at its root; E is not mapped.
TEST(CanonicalName, Table) {
    const NameCase cases[] = {
        {"log\\bink.log", "C:\\BT\\LOG\\BINK.LOG"},
        {"c:\\mailer\\DURAZA.cfg", "C:\\MAILER\\DURAZA.CFG"},
        {"DURAZA12.cfg", "C:\\BT\\DURAZA12.CFG"},
        {"DURAZA123.cfg", "code 64"},
        {"A,B", "code 64"},
        {"\\mailer\\x", "C:\\MAILER\\X"},
        {"c:bink.log", "C:\\BT\\BINK.LOG"},
        {"d:x.log", "D:\\X.LOG"},
        {"d:\\x.log", "D:\\X.LOG"},
        {"e:x.log", "code 68"},
        // An absolute path on a drive that is not mapped fails only at the file system.
        {"e:\\x.log", "E:\\X.LOG"},
        // "/" separates like "\" and stays as written.
        {"c:/mailer/x.log", "C:/MAILER/X.LOG"},
        {"c:\\mailer/x.log", "C:\\MAILER/X.LOG"},
        {"log/bink.log", "C:\\BT\\LOG/BINK.LOG"},
        // "." and "..".
        {".\\x", "C:\\BT\\X"},
        {"log\\.\\x", "C:\\BT\\LOG\\X"},
        {"..\\x", "C:\\X"},
        {"a\\..\\..\\x", "C:\\X"},
        {"..\\..\\x", "code 64"},
        {"c:\\..", "code 64"},
        {"c:\\mailer\\..\\x", "C:\\X"},
        {"c:\\mailer\\..", "C:\\"},
        {"..", "C:\\"},
        {".", "C:\\BT\\"},
        // 8.3 shape.
        {"verylongname", "C:\\BT\\VERYLONG.NAME"},
        {"abcdefghijklmnop", "C:\\BT\\ABCDEFGH.IJKL"},
        {"12345678.1234", "C:\\BT\\12345678.123"},
        {"c:\\fidonet-station\\in", "C:\\FIDONET-.STAT\\IN"},
        {"verylongname.txt", "code 64"},
        {"a.b.c", "code 64"},
        {".hidden", "code 64"},
        {"...", "code 64"},
        {"c:\\.git\\x", "code 64"},
        // Only a to z change case.
        {"a\x84"
         "b",
         "C:\\BT\\A\x84"
         "B"},
        {"a b", "C:\\BT\\A B"},
        // Refused bytes, anywhere in the path proper.
        {"a\"b", "code 64"},
        {"a+b", "code 64"},
        {"a;b", "code 64"},
        {"a<b", "code 64"},
        {"a=b", "code 64"},
        {"a>b", "code 64"},
        {"a[b", "code 64"},
        {"a]b", "code 64"},
        {"a|b", "code 64"},
        {"x\\a:b", "code 64"},
        {"a:b", "code 68"},  // a second character ":" names drive A
        {"c:\\a:b", "code 64"},
        {"a\tb", "code 64"},
        {"a\x01"
         "b",
         "code 64"},
        {"abcdefghijk,l", "code 64"},
        // Wildcards only in the last component; in a directory they pass on purpose.
        {"x*.log", "code 64"},
        {"x?.log", "code 64"},
        {"dir*\\x.log", "C:\\BT\\DIR*\\X.LOG"},
        // Empty components and trailing separators stay in the text.
        {"c:\\mailer\\\\duraza.cfg", "C:\\MAILER\\\\DURAZA.CFG"},
        {"c:\\mailer\\", "C:\\MAILER\\"},
        {"c:\\", "C:\\"},
        {"c:", "C:\\BT\\"},
        {"d:", "D:\\"},
        // The drive's current directory is read before the refusals.
        {"e:a,b", "code 68"},
    };
    FakeHostScope scope("C=/;D=/d", "/bt");
    for (const NameCase& c : cases) {
        EXPECT_EQ(canonical(c.path), c.canonical) << "path [" << c.path << "]";
        // The form that never raises refuses exactly what the other raises for.
        const bool refused = c.canonical.substr(0, 5) == "code ";
        EXPECT_EQ(acceptedCanonicalFileName(c.path).value_or("refused"),
                  refused ? "refused" : c.canonical)
            << "path [" << c.path << "]";
    }
}

struct RefusalCase {
    std::string_view path;
    errors::FailureCause cause;
    std::string_view subject;
};

// A refusal names the path as given and what in it is refused.
TEST(CanonicalName, ARefusalSaysWhy) {
    using errors::FailureCause;
    const RefusalCase cases[] = {
        {"c:\\mailer\\DURAZA123.cfg", FailureCause::NoDosForm, "DURAZA123.cfg"},
        {"c:\\.git\\x", FailureCause::NoDosForm, ".git"},
        {"log\\bink.log.1", FailureCause::NoDosForm, "bink.log.1"},
        {"a+b", FailureCause::RefusedCharacter, "+"},
        {"x\x01;y", FailureCause::RefusedCharacter, "\x01"},
        {"x*.log", FailureCause::Wildcard, "X*.LOG"},
        {"..\\..\\x", FailureCause::AboveRoot, ""},
        {"e:x.log", FailureCause::DriveNotMapped, "E"},
    };
    FakeHostScope scope("C=/;D=/d", "/bt");
    for (const RefusalCase& c : cases) {
        try {
            canonicalFileName(c.path);
            ADD_FAILURE() << c.path << " was taken";
        } catch (const errors::RunError& error) {
            EXPECT_EQ(error.dosName, c.path);
            EXPECT_EQ(error.hostPath, "");
            EXPECT_EQ(error.cause, c.cause) << c.path;
            EXPECT_EQ(error.subject, c.subject) << c.path;
        }
    }
    std::string tooLong = "c:";
    for (int i = 0; i < 13; ++i) {
        tooLong += "\\abcdefgh";
    }
    tooLong += "\\abcdefghi";
    try {
        canonicalFileName(tooLong);
        ADD_FAILURE() << "a name of 130 characters was taken";
    } catch (const errors::RunError& error) {
        EXPECT_EQ(error.cause, FailureCause::NameTooLong);
    }
}

TEST(CanonicalName, AtMost129Characters) {
    FakeHostScope scope("C=/", "/");
    std::string directories = "c:\\";
    for (int i = 0; i < 13; ++i) {
        directories += "abcdefgh\\";
    }
    ASSERT_EQ(directories.size(), 120u);
    EXPECT_EQ(canonical(directories + "abcdefgh.").size(), 129u);
    EXPECT_EQ(canonical(directories + "abcdefghi"), "code 64") << "ABCDEFGH.I makes 130";
    // The current directory counts toward the limit.
    FakeHostScope deep("C=/",
                       "/abcdefgh/abcdefgh/abcdefgh/abcdefgh/abcdefgh/abcdefgh/abcdefgh/"
                       "abcdefgh/abcdefgh/abcdefgh/abcdefgh/abcdefgh/abcdefgh");
    EXPECT_EQ(canonical("abcdefgh.").size(), 129u);
    EXPECT_EQ(canonical("abcdefghi"), "code 64");
}

TEST(CanonicalName, ACurrentDirectoryOnALongHostNameIsItsShortForm) {
    FakeHostScope scope("C=/srv", "/srv/fidonet-station/Mail");
    EXPECT_EQ(canonical("in.txt"), "C:\\FIDONET-.STAT\\MAIL\\IN.TXT");
    EXPECT_EQ(canonical("..\\..\\x"), "C:\\X");
    EXPECT_EQ(canonical("..\\..\\..\\x"), "code 64");
}

TEST(CanonicalName, NoDriveMappedAtAll) {
    FakeHostScope scope("junk", "/");
    EXPECT_EQ(canonical("x.log"), "code 68");
    EXPECT_EQ(canonical("\\x.log"), "C:\\X.LOG");
}

struct WrittenCase {
    std::string_view path;
    std::string_view last;
};

TEST(CanonicalName, LastComponentAsWritten) {
    const WrittenCase cases[] = {
        {"c:\\bt\\bink.log", "bink.log"},
        {"c:bink.log", "bink.log"},
        {"log/Bink.Log", "Bink.Log"},
        {"c:\\bt\\", ""},
        {"x", "x"},
        {"c:", ""},
        {"a\\..", ".."},
    };
    for (const WrittenCase& c : cases) {
        EXPECT_EQ(lastComponentAsWritten(c.path), c.last) << c.path;
    }
}

}  // namespace
}  // namespace repoll::prims
