#include "platform/dos_path.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/fake_host.h"
#include "support/raised_code.h"

namespace repoll::platform {
namespace {

using repoll::testing::FakeHostScope;
using repoll::testing::raisedCode;

// The canonical name, or "code N" for the refusal.
std::string canonical(std::string_view path) {
    std::string name;
    const int code = raisedCode([&] { name = resolveDosPath(path).text; });
    return code != 0 ? "code " + std::to_string(code) : name;
}

struct NameCase {
    std::string_view path;
    std::string_view canonical;
};

// Current drive C, current directory \BT; D stands at its root; E is not mapped.
TEST(DosPath, Table) {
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
        const std::optional<DosPath> accepted = acceptedDosPath(c.path);
        EXPECT_EQ(accepted ? accepted->text : "refused", refused ? "refused" : c.canonical)
            << "path [" << c.path << "]";
    }
}

struct RefusalCase {
    std::string_view path;
    errors::FailureCause cause;
    std::string_view subject;
};

// A refusal names the path as given and what in it is refused.
TEST(DosPath, ARefusalSaysWhy) {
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
            resolveDosPath(c.path);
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
        resolveDosPath(tooLong);
        ADD_FAILURE() << "a name of 130 characters was taken";
    } catch (const errors::RunError& error) {
        EXPECT_EQ(error.cause, FailureCause::NameTooLong);
    }
}

TEST(DosPath, AtMost129Characters) {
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

TEST(DosPath, ACurrentDirectoryOnALongHostNameIsItsShortForm) {
    FakeHostScope scope("C=/srv", "/srv/fidonet-station/Mail");
    EXPECT_EQ(canonical("in.txt"), "C:\\FIDONET-.STAT\\MAIL\\IN.TXT");
    EXPECT_EQ(canonical("..\\..\\x"), "C:\\X");
    EXPECT_EQ(canonical("..\\..\\..\\x"), "code 64");
}

TEST(DosPath, NoDriveMappedAtAll) {
    FakeHostScope scope("junk", "/");
    EXPECT_EQ(canonical("x.log"), "code 68");
    EXPECT_EQ(canonical("\\x.log"), "C:\\X.LOG");
}

struct FieldsCase {
    std::string_view path;
    char drive;
    std::vector<std::string> components;
    bool endsInSeparator;
    std::string_view lastAsWritten;
};

// What the open and the flag walk on: the components between the root and
// the end, empty ones kept; a path that names a directory has no last
// component to open.
TEST(DosPath, ResolvedOnceIntoItsParts) {
    const FieldsCase cases[] = {
        {"log\\bink.log", 'C', {"BT", "LOG", "BINK.LOG"}, false, "bink.log"},
        {"d:\\Out/00f1000c.bsy", 'D', {"OUT", "00F1000C.BSY"}, false, "00f1000c.bsy"},
        {"c:\\mailer\\\\duraza.cfg", 'C', {"MAILER", "", "DURAZA.CFG"}, false, "duraza.cfg"},
        {"c:\\mailer\\", 'C', {"MAILER"}, true, ""},
        {"c:\\mailer\\\\", 'C', {"MAILER", ""}, true, ""},
        {"c:\\mailer\\.", 'C', {"MAILER"}, true, "."},
        {"c:\\", 'C', {}, true, ""},
        {"c:\\mailer\\..", 'C', {}, true, ".."},
        {"c:", 'C', {"BT"}, true, ""},
        {"fidonet-station", 'C', {"BT", "FIDONET-.STAT"}, false, "fidonet-station"},
    };
    FakeHostScope scope("C=/;D=/d", "/bt");
    for (const FieldsCase& c : cases) {
        const DosPath path = resolveDosPath(c.path);
        EXPECT_EQ(path.drive, c.drive) << c.path;
        EXPECT_EQ(path.components, c.components) << c.path;
        EXPECT_EQ(path.endsInSeparator, c.endsInSeparator) << c.path;
        EXPECT_EQ(path.lastAsWritten, c.lastAsWritten) << c.path;
    }
}

// A file beside another is made from its resolved path, as resolving the
// sibling's own name gives it.
TEST(DosPath, ASiblingIsTheSameDirectoryWithAnotherName) {
    struct SiblingCase {
        const char* path;
        const char* name;
        const char* text;
        std::vector<std::string> components;
    };
    const SiblingCase cases[] = {
        {"c:\\out\\00f1000c.ilo", "00F1000C.REQ", "C:\\OUT\\00F1000C.REQ", {"OUT", "00F1000C.REQ"}},
        {"d:/Out//00F1000C.ILO",
         "00f1000c.bsy",
         "D:/OUT//00F1000C.BSY",
         {"OUT", "", "00F1000C.BSY"}},
        {"00F1000C.ILO", "00F1000C.-00", "C:\\BT\\00F1000C.-00", {"BT", "00F1000C.-00"}},
    };
    FakeHostScope scope("C=/;D=/d", "/bt");
    for (const SiblingCase& c : cases) {
        const DosPath sibling = siblingPath(resolveDosPath(c.path), c.name);
        EXPECT_EQ(sibling.text, c.text) << c.path;
        EXPECT_EQ(sibling.components, c.components) << c.path;
        EXPECT_EQ(sibling.lastAsWritten, c.name) << c.path;
        EXPECT_FALSE(sibling.endsInSeparator) << c.path;
        const DosPath own = resolveDosPath(std::string(c.text));
        EXPECT_EQ(own.text, sibling.text) << c.path;
        EXPECT_EQ(own.components, sibling.components) << c.path;
    }
}

struct DeviceCase {
    std::string_view path;
    bool deviceChannel;
    std::optional<bool> nullDevice;  // nullopt: no DOS path, as ":" is refused
};

TEST(DosPath, DeviceNames) {
    const DeviceCase cases[] = {
        {"KYBD:", true, std::nullopt},   {"lpt1:x", true, std::nullopt},
        {"Com2:", true, std::nullopt},   {"PIPE:name", true, std::nullopt},
        {"KYBD", false, false},          {"COM3:", false, std::nullopt},
        {"c:\\NUL", false, true},        {"nul.log", false, true},
        {"c:\\x\\Nul.Txt", false, true}, {"c:\\NUL\\", false, false},
        {"NULL", false, false},          {"c:\\nul\\x", false, false},
    };
    FakeHostScope scope("C=/", "/");
    for (const DeviceCase& c : cases) {
        EXPECT_EQ(isDeviceChannelPath(c.path), c.deviceChannel) << c.path;
        if (c.nullDevice) {
            EXPECT_EQ(namesNullDevice(resolveDosPath(c.path)), *c.nullDevice) << c.path;
        }
    }
}

struct WrittenCase {
    std::string_view path;
    std::string_view last;
};

TEST(DosPath, LastComponentAsWritten) {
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

struct HostNameCase {
    std::string_view hostName;
    std::optional<std::string_view> dosForm;
};

struct SplitCase {
    std::string_view path;
    std::string_view separators;
    // Each component with the separator after it, "" after the last one.
    std::vector<std::pair<std::string, std::string>> components;
};

TEST(DosPath, SplitPathKeepsEveryComponentAndItsSeparator) {
    const SplitCase cases[] = {
        {"", DosSeparators, {{"", ""}}},
        {"A", DosSeparators, {{"A", ""}}},
        {"BT\\LOG\\BINK.LOG", DosSeparators, {{"BT", "\\"}, {"LOG", "\\"}, {"BINK.LOG", ""}}},
        {"A/B\\", DosSeparators, {{"A", "/"}, {"B", "\\"}, {"", ""}}},
        {"\\\\X", DosSeparators, {{"", "\\"}, {"", "\\"}, {"X", ""}}},
        {"..\\.", DosSeparators, {{"..", "\\"}, {".", ""}}},
        {"A/B\\C", "\\", {{"A/B", "\\"}, {"C", ""}}},
        {"srv/fido//x/", "/", {{"srv", "/"}, {"fido", "/"}, {"", "/"}, {"x", "/"}, {"", ""}}},
        {"C=/c;D=/d", ";", {{"C=/c", ";"}, {"D=/d", ""}}},
    };
    for (const SplitCase& c : cases) {
        std::vector<std::pair<std::string, std::string>> got;
        for (const PathComponent& component : splitPath(c.path, c.separators)) {
            got.emplace_back(component.name, std::string(component.separatorAfter ? 1 : 0,
                                                         component.separatorAfter.value_or(' ')));
        }
        EXPECT_EQ(got, c.components) << "[" << c.path << "]";
    }
}

TEST(DosPath, FormOfHostNames) {
    const HostNameCase cases[] = {
        {"bink.log", "BINK.LOG"},
        {"fidonet-station", "FIDONET-.STAT"},
        {"verylongname", "VERYLONG.NAME"},
        {"abcdefghijklmnop", "ABCDEFGH.IJKL"},
        {"DURAZA12.cfg", "DURAZA12.CFG"},
        {"12345678.1234", "12345678.123"},
        {"index.html", "INDEX.HTM"},
        {"abc.", "ABC."},
        {"a b", "A B"},
        {"\x84rger", "\x84RGER"},  // only a to z change case
        {"DURAZA123.cfg", std::nullopt},
        {"a.b.c", std::nullopt},
        {".hidden", std::nullopt},
        {".", std::nullopt},
        {"..", std::nullopt},
        {"x+y", std::nullopt},
        {"x,y", std::nullopt},
        {"x;y", std::nullopt},
        {"x=y", std::nullopt},
        {"x[1]", std::nullopt},
        {"x|y", std::nullopt},
        {"x\"y", std::nullopt},
        {"x*y", std::nullopt},
        {"x?y", std::nullopt},
        {"x\\y", std::nullopt},
        {"x\ty", std::nullopt},
        {"", std::nullopt},
    };
    for (const HostNameCase& c : cases) {
        EXPECT_EQ(dosFormOfHostName(c.hostName), c.dosForm) << "host name [" << c.hostName << "]";
    }
}

TEST(DosPath, ShapeKeepsAnEmptyComponentAndRefusesALeadingDot) {
    EXPECT_EQ(shapeComponent(""), "");
    EXPECT_EQ(shapeComponent(".CFG"), std::nullopt);
    // A "." beyond the characters that are kept still refuses the name.
    EXPECT_EQ(shapeComponent("ABCDEFGHIJKLMNOP.X"), std::nullopt);
    EXPECT_EQ(shapeComponent("ABC.DEFGH"), "ABC.DEF");
}

TEST(DosPath, RefusedBytes) {
    for (int byte = 0; byte < 0x20; ++byte) {
        EXPECT_TRUE(isRefusedNameByte(static_cast<unsigned char>(byte))) << byte;
    }
    for (const char c : std::string_view("\"+,:;<=>[]|")) {
        EXPECT_TRUE(isRefusedNameByte(static_cast<unsigned char>(c))) << c;
    }
    for (const char c : std::string_view(" !#$%&'()-.@^_`{}~*?\\/aZ09\x7f\x80\xff")) {
        EXPECT_FALSE(isRefusedNameByte(static_cast<unsigned char>(c))) << c;
    }
}

}  // namespace
}  // namespace repoll::platform
