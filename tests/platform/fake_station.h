// The station on the fake host that the tests of the open, the walk and the
// failure codes share: the files a lookup finds or misses in every way, and
// the open that tells what it met.
#pragma once

#include <cerrno>
#include <string>
#include <string_view>

#include "platform/dos_files.h"
#include "support/fake_host.h"
#include "support/raised_code.h"

namespace repoll::platform {

// Opens the file and gives what it holds ("null" for the null device), or
// "code N" for the failure. Every open handle is closed again.
inline std::string openAndRead(std::string_view path, OpenMode mode) {
    std::string outcome;
    const int code = repoll::testing::raisedCode([&] {
        DosFile file = openDosFile(resolveDosPath(path), mode);
        if (file.nullDevice) {
            outcome = "null";
        } else if (mode != OpenMode::Output) {
            char bytes[256];
            outcome = std::string(bytes, readDosFile(file, bytes, sizeof bytes));
        } else {
            outcome = "opened";
        }
        closeDosFile(file);
    });
    return code != 0 ? "code " + std::to_string(code) : outcome;
}

struct LookupCase {
    std::string_view canonicalName;
    OpenMode mode;
    std::string_view outcome;
};

inline constexpr OpenMode In = OpenMode::Input;
inline constexpr OpenMode Out = OpenMode::Output;
inline constexpr OpenMode App = OpenMode::Append;

// A full quota, where the host has quotas; a full disk elsewhere.
#ifdef EDQUOT
inline constexpr int QuotaErrno = EDQUOT;
#else
inline constexpr int QuotaErrno = ENOSPC;
#endif

// Every file holds its own host path, so the outcome shows which one was opened.
inline void buildStation(repoll::testing::FakeHost& host) {
    for (const char* path : {"/c/bt/log/bink.log",
                             "/c/MAILER/DURAZA.CFG",
                             "/c/fidonet-station/in.txt",
                             "/c/Mixed/File.Txt",
                             "/c/twins/README",
                             "/c/twins/readme",
                             "/c/twins/ReadMe",
                             "/c/twins/Notes.txt",
                             "/c/twins/notes.TXT",
                             "/c/twins/longfilename-one",
                             "/c/twins/longfilename-two",
                             "/c/twins/verylongname",
                             "/c/twins/VERYLONG.NAME",
                             "/c/dots/longfilename.x.y",
                             "/c/dots/longfilenames",
                             "/c/afile",
                             "/d/root.txt",
                             "/c/readonly.txt",
                             "/c/wonly.txt",
                             "/c/locked.txt"}) {
        host.addFile(path, path);
    }
    host.entries["/c/readonly.txt"].writable = false;
    host.entries["/c/wonly.txt"].readable = false;
    host.entries["/c/locked.txt"].openErrno = EBUSY;
    host.addDirectory("/c/full").createErrno = ENOSPC;
    host.addDirectory("/c/quota").createErrno = QuotaErrno;
    host.addDirectory("/c/norights").createErrno = EACCES;
    host.addDirectory("/c/secret").listErrno = EACCES;
}

}  // namespace repoll::platform
