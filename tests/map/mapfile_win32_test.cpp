// SPDX-License-Identifier: MIT
// Reading and saving map files on Windows: UTF-16 names, what a save keeps and refuses, and that a
// failed save leaves the folder as it was. (The format itself is tested in mapfile_test.cpp.)
#include "map/mapfile.h"
#include "map/mapfile_detail.h"

#include "map/nativefile.h"
#include "map/tilemap.h"
#include "map/tileset.h"
#include "support/files.h"
#include "support/mapfiles.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <sddl.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

using namespace tilemap;
namespace fs = std::filesystem;

namespace {

using test::contains;
using test::readBytes;
using test::writeBytes;

std::string utf8(std::u8string_view text) {
    return std::string(text.begin(), text.end());
}

std::string sampleFile() {
    return test::crLf(test::sampleLines());
}

class MapFileOnWindows : public testing::Test {
protected:
    fs::path target() const { return mDir.path() / "MyMap.txt"; }

    std::map<std::string, std::string> snapshot() const {
        std::map<std::string, std::string> entries;
        for (const auto& entry : fs::recursive_directory_iterator(mDir.path())) {
            const std::string name = fs::relative(entry.path(), mDir.path()).string();
            entries[name] = entry.is_directory() ? "<directory>" : readBytes(entry.path());
        }
        return entries;
    }

    // A failed save must leave the folder byte for byte as it was.
    void expectFailedSave(const fs::path& path, std::string_view reason) {
        const auto before = snapshot();
        try {
            writeMapFile(mMap, path);
            ADD_FAILURE() << "the save succeeded";
        } catch (const MapFileError& error) {
            EXPECT_TRUE(contains(error.what(), "cannot save " + detail::pathText(path) + ": "));
            EXPECT_TRUE(contains(error.what(), reason));
        }
        EXPECT_EQ(snapshot(), before);
    }

    TempDir mDir;
    const TileMap mMap = detail::fromRows(test::kSampleRows);
};

// Names outside the code page reach the system as UTF-16, and messages show them as UTF-8.
TEST_F(MapFileOnWindows, NamesOutsideTheCodePageWork) {
    const fs::path folder = mDir.path() / L"J\u00f6rg" / L"\u041a\u0430\u0440\u0442\u044b";
    fs::create_directories(folder);
    writeMapFile(mMap, folder / "MyMap.txt");
    EXPECT_EQ(readBytes(folder / "MyMap.txt"), sampleFile());
    TileMap readBack;
    loadMapFile(readBack, folder / "MyMap.txt");
    EXPECT_EQ(readBack, mMap);
    try {
        loadMapFile(readBack, folder / "Missing.txt");
        ADD_FAILURE() << "no error";
    } catch (const MapFileError& error) {
        EXPECT_TRUE(contains(
            error.what(),
            utf8(u8"J\u00f6rg\\\u041a\u0430\u0440\u0442\u044b\\Missing.txt\u2069 for reading: ")));
    }
}

// Under Wine, the Unix name of a path; empty on Windows.
std::string unixName(const fs::path& path) {
    using Function = char* (*)(const wchar_t*);
    const auto function = reinterpret_cast<Function>(reinterpret_cast<void (*)()>(
        ::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    char* name = function != nullptr ? function(path.c_str()) : nullptr;
    const std::string result = name != nullptr ? name : "";
    ::HeapFree(::GetProcessHeap(), 0, name);
    return result;
}

// Under Wine, runs a Unix program, which Wine starts as such, to make or remove the file at path;
// false if that did not happen within ten seconds.
bool runUnixProgram(const wchar_t* program, const std::string& arguments, const fs::path& path,
                    bool makes) {
    std::wstring commandLine = std::wstring(program) + L" ";
    commandLine.append(arguments.begin(), arguments.end()); // ASCII
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(program, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                          &startup, &process)) {
        return false;
    }
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    // The handle of a Unix process tells nothing of its end; the file does.
    for (int wait = 0; wait < 100; ++wait) {
        WIN32_FIND_DATAW found;
        const HANDLE search = ::FindFirstFileW(path.c_str(), &found);
        if (search != INVALID_HANDLE_VALUE) {
            ::FindClose(search);
        }
        if ((search != INVALID_HANDLE_VALUE) == makes) {
            return true;
        }
        ::Sleep(100);
    }
    return false;
}

TEST_F(MapFileOnWindows, LoadRefusesWhatIsNoMapFile) {
    fs::create_directory(mDir.path() / "Folder.txt");
    struct Case {
        fs::path path;
        std::string_view reason;
    };
    std::vector<Case> cases = {
        {mDir.path() / "Missing.txt", "No such file or directory"},
        {mDir.path() / "Folder.txt", "Is a directory"},
        {L"\\\\.\\NUL", "it is not a regular file"},
    };
    // Under Wine a folder may hold what Windows has not: links to a terminal and to a socket,
    // which Wine cannot open, nor delete, and calls a device that is not there.
    const std::string folder = unixName(mDir.path());
    struct UnixFiles {
        const std::string& folder;
        const fs::path& path;
        ~UnixFiles() {
            // Before the folder goes: std::filesystem::remove_all never ends on them.
            if (!folder.empty()) {
                runUnixProgram(L"Z:\\bin\\rm",
                               "-f " + folder + "/Terminal.txt " + folder + "/Socket.txt " +
                                   folder + "/socket",
                               path / "socket", false);
            }
        }
    } unixFiles{folder, mDir.path()};
    if (!folder.empty()) {
        ASSERT_TRUE(runUnixProgram(L"Z:\\bin\\ln", "-s /dev/tty " + folder + "/Terminal.txt",
                                   mDir.path() / "Terminal.txt", true));
        // A command line without spaces; bound from inside the folder, as a socket's name may be
        // 107 bytes at most. socket(1) is socket(AF_UNIX).
        ASSERT_TRUE(runUnixProgram(L"Z:\\usr\\bin\\python3",
                                   "-c __import__('os').chdir(__import__('sys').argv[1]);"
                                   "__import__('socket').socket(1).bind('socket') " +
                                       folder,
                                   mDir.path() / "socket", true));
        ASSERT_TRUE(runUnixProgram(L"Z:\\bin\\ln", "-s socket " + folder + "/Socket.txt",
                                   mDir.path() / "Socket.txt", true));
        cases.push_back({mDir.path() / "Terminal.txt", "it is not a regular file"});
        cases.push_back({mDir.path() / "Socket.txt", "it is not a regular file"});
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.string());
        TileMap map = detail::fromRows(test::kSampleRows);
        try {
            loadMapFile(map, c.path);
            ADD_FAILURE() << "no error";
        } catch (const MapFileError& error) {
            EXPECT_TRUE(contains(error.what(), "cannot open " + detail::pathText(c.path) +
                                                   " for reading: " + std::string(c.reason)));
            EXPECT_EQ(error.row(), -1);
        }
        EXPECT_EQ(map, detail::fromRows(test::kSampleRows));
    }
}

TEST_F(MapFileOnWindows, SaveCreatesOrReplacesTheFileAlone) {
    writeMapFile(mMap, target());
    EXPECT_EQ(readBytes(target()), sampleFile());
    writeBytes(target(), std::string(2000, 'x'));
    writeMapFile(mMap, target());
    EXPECT_EQ(readBytes(target()), sampleFile());
    EXPECT_EQ(snapshot().size(), 1u);
}

// As the POSIX writer keeps the permission bits, a replaced file keeps its attributes.
TEST_F(MapFileOnWindows, SaveKeepsTheAttributes) {
    writeBytes(target(), "the map as it was\r\n");
    ASSERT_TRUE(::SetFileAttributesW(target().c_str(), FILE_ATTRIBUTE_HIDDEN));
    writeMapFile(mMap, target());
    EXPECT_EQ(readBytes(target()), sampleFile());
    EXPECT_EQ(::GetFileAttributesW(target().c_str()) & FILE_ATTRIBUTE_HIDDEN,
              DWORD{FILE_ATTRIBUTE_HIDDEN});
}

// A file's DACL as text (SDDL), "" where it cannot be read.
std::wstring daclText(const fs::path& path) {
    DWORD size = 0;
    ::GetFileSecurityW(path.c_str(), DACL_SECURITY_INFORMATION, nullptr, 0, &size);
    std::vector<unsigned char> bytes(size);
    wchar_t* text = nullptr;
    if (size == 0 ||
        !::GetFileSecurityW(path.c_str(), DACL_SECURITY_INFORMATION, bytes.data(), size, &size) ||
        !::ConvertSecurityDescriptorToStringSecurityDescriptorW(
            bytes.data(), SDDL_REVISION_1, DACL_SECURITY_INFORMATION, &text, nullptr)) {
        return {};
    }
    std::wstring result = text;
    ::LocalFree(text);
    return result;
}

// Wine keeps a file's DACL only as far as its Unix mode bits go (the owner, the group, everyone),
// so the DACL here is one it keeps: the owner and the system alone, nothing for everyone else. A
// save that moved a new file over the old one gave everyone read again. (Wine 8 has no named
// streams, which Windows' ReplaceFileW keeps: there a name with a colon is a file of its own.)
TEST_F(MapFileOnWindows, SaveKeepsTheAccessRights) {
    writeBytes(target(), "the map as it was\r\n");
    HANDLE token = nullptr;
    ASSERT_TRUE(::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token));
    DWORD size = 0;
    ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<unsigned char> user(size);
    ASSERT_TRUE(::GetTokenInformation(token, TokenUser, user.data(), size, &size));
    ::CloseHandle(token);
    wchar_t* sid = nullptr;
    ASSERT_TRUE(
        ::ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid, &sid));
    const std::wstring sddl = L"D:P(A;;FA;;;SY)(A;;FA;;;" + std::wstring(sid) + L")";
    ::LocalFree(sid);
    PSECURITY_DESCRIPTOR ownerOnly = nullptr;
    ASSERT_TRUE(::ConvertStringSecurityDescriptorToSecurityDescriptorW(
        sddl.c_str(), SDDL_REVISION_1, &ownerOnly, nullptr));
    const HANDLE file = ::CreateFileW(target().c_str(), WRITE_DAC, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(::SetKernelObjectSecurity(file, DACL_SECURITY_INFORMATION, ownerOnly));
    ::CloseHandle(file);
    ::LocalFree(ownerOnly);
    const std::wstring before = daclText(target());
    ASSERT_EQ(before.find(L";;;WD)"), std::wstring::npos) << "everyone may still read the file";

    writeMapFile(mMap, target());
    EXPECT_EQ(readBytes(target()), sampleFile());
    EXPECT_EQ(daclText(target()), before);
    EXPECT_EQ(snapshot().size(), 1u);
}

TEST_F(MapFileOnWindows, FailedSavesLeaveTheFolderAsItWas) {
    writeBytes(target(), "the map as it was\r\n");
    ASSERT_TRUE(::SetFileAttributesW(target().c_str(), FILE_ATTRIBUTE_READONLY));
    expectFailedSave(target(), "it is read-only");
    ::SetFileAttributesW(target().c_str(), FILE_ATTRIBUTE_NORMAL);

    fs::create_directory(mDir.path() / "Folder.txt");
    writeBytes(mDir.path() / "Folder.txt" / "inside.txt", "keep me");
    expectFailedSave(mDir.path() / "Folder.txt", "Is a directory");

    expectFailedSave(mDir.path() / "Missing" / "MyMap.txt",
                     "cannot create a temporary file beside it");
}

} // namespace
