// SPDX-License-Identifier: MIT
#include "map/mapfile.h"
#include "map/mapfile_detail.h"

#include "map/nativefile.h"
#include "map/tilemap.h"
#include "map/tileset.h"
#include "support/files.h"
#include "support/mapfiles.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <linux/posix_acl.h>
#include <linux/posix_acl_xattr.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

using namespace tilemap;
namespace fs = std::filesystem;

namespace {

using test::contains;
using test::crLf;
using test::firstLines;
using test::Lines;
using test::MapFileCase;
using test::Place;
using test::readBytes;
using test::replaced;
using test::sampleLines;
using test::writeBytes;

// Fills a map with a character no test file holds, so unchanged cells stand out.
const int32_t kUntouched = cellFromCharacter('~');

TileMap untouchedMap() {
    TileMap map;
    for (int32_t row = 0; row < kMapCells; ++row) {
        for (int32_t column = 0; column < kMapCells; ++column) {
            map.setCell(column, row, kUntouched);
        }
    }
    return map;
}

class ReadMapFile : public testing::TestWithParam<MapFileCase> {
protected:
    TempDir mDir;
};

TEST_P(ReadMapFile, ReplacesTheCellsBeforeTheFirstMissingOne) {
    const MapFileCase& c = GetParam();
    const fs::path path = mDir.path() / "MyMap.txt";
    test::placeMapFile(c, path);
    TileMap map = untouchedMap();
    if (c.loads()) {
        EXPECT_NO_THROW(loadMapFile(map, path));
    } else {
        try {
            loadMapFile(map, path);
            ADD_FAILURE() << "the file was accepted";
        } catch (const MapFileError& error) {
            EXPECT_EQ(std::string(error.what()), c.error(detail::pathText(path)));
            EXPECT_EQ(error.row(), c.errorRow());
            EXPECT_EQ(error.column(), c.errorColumn());
        }
    }
    EXPECT_EQ(detail::toRows(map), detail::toRows(c.expectedMap(kUntouched)));
}

INSTANTIATE_TEST_SUITE_P(Files, ReadMapFile, testing::ValuesIn(test::mapFileCases(sampleLines())),
                         [](const testing::TestParamInfo<MapFileCase>& generated) {
                             return generated.param.name;
                         });

TEST(ReadMap, StopsPartWayThroughTheShortLine) {
    std::istringstream in(crLf(replaced(sampleLines(), 4, "GG@")));
    TileMap map = untouchedMap();
    EXPECT_THROW(detail::readMap(in, map, "MyMap.txt"), MapFileError);
    EXPECT_EQ(detail::toRows(map), "GGGGGGGGGGGGGGGGGGGGG\n"
                                   "GGGGGGGGGGGGGGGGGHGGG\n"
                                   "GGG@@@@@@@@@@@@@@@GGG\n"
                                   "GG@@AAAAAAAAAAAAA@@GG\n"
                                   "GG@~~~~~~~~~~~~~~~~~~\n"
                                   "~~~~~~~~~~~~~~~~~~~~~\n"
                                   "~~~~~~~~~~~~~~~~~~~~~\n"
                                   "~~~~~~~~~~~~~~~~~~~~~\n"
                                   "~~~~~~~~~~~~~~~~~~~~~\n"
                                   "~~~~~~~~~~~~~~~~~~~~~\n"
                                   "~~~~~~~~~~~~~~~~~~~~~\n"
                                   "~~~~~~~~~~~~~~~~~~~~~\n"
                                   "~~~~~~~~~~~~~~~~~~~~~\n"
                                   "~~~~~~~~~~~~~~~~~~~~~\n"
                                   "~~~~~~~~~~~~~~~~~~~~~\n"
                                   "~~~~~~~~~~~~~~~~~~~~~\n"
                                   "~~~~~~~~~~~~~~~~~~~~~\n"
                                   "~~~~~~~~~~~~~~~~~~~~~\n"
                                   "~~~~~~~~~~~~~~~~~~~~~\n"
                                   "~~~~~~~~~~~~~~~~~~~~~\n"
                                   "~~~~~~~~~~~~~~~~~~~~~\n");
}

// Hands out its bytes, then fails the way a disk read error does.
class FailingBuffer : public std::streambuf {
public:
    explicit FailingBuffer(std::string bytes)
        : mBytes(std::move(bytes)) {
        setg(mBytes.data(), mBytes.data(), mBytes.data() + mBytes.size());
    }

protected:
    int_type underflow() override { throw std::ios_base::failure("disk read error"); }

private:
    std::string mBytes;
};

TEST(ReadMap, ReportsReadErrorsAsSuchNotAsTheEndOfTheFile) {
    // The error strikes after the first chunk, in the middle of the sixth line.
    std::string bytes = crLf(firstLines(sampleLines(), 5));
    bytes.resize(detail::kReadChunkBytes, 'G');
    FailingBuffer buffer(bytes);
    std::istream in(&buffer);
    TileMap map = untouchedMap();
    try {
        detail::readMap(in, map, "MyMap.txt");
        FAIL() << "the read error went unnoticed";
    } catch (const MapFileError& error) {
        EXPECT_TRUE(
            contains(error.what(), "MyMap.txt: reading failed in line 6 (counting from 1)"));
        EXPECT_EQ(error.row(), 5);
        EXPECT_EQ(error.column(), 0);
    }
    MapFileCase complete{"", Place::File, {}, sampleLines(), 5, 0, {}, {}, {}};
    EXPECT_EQ(detail::toRows(map), detail::toRows(complete.expectedMap(kUntouched)));

    // std::ifstream opens a directory on Linux; reading it must fail the same way.
    const TempDir dir;
    std::ifstream directory(dir.path(), std::ios::binary);
    if (directory.is_open()) {
        TileMap unchanged = untouchedMap();
        EXPECT_THROW(detail::readMap(directory, unchanged, dir.path().string()), MapFileError);
        EXPECT_EQ(unchanged, untouchedMap());
    }
}

TEST(LoadMapFile, ReportsFilesThatCannotBeOpened) {
    const TempDir dir;
    ASSERT_EQ(::mkfifo((dir.path() / "Pipe.txt").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", dir.path() / "Endless.txt");
    // Sparse: they take no room on disk, but reading one through would take minutes.
    writeBytes(dir.path() / "Sparse.txt", "");
    fs::resize_file(dir.path() / "Sparse.txt", kMapFileLimitBytes + 1);
    writeBytes(dir.path() / "Terabyte.txt", "");
    fs::resize_file(dir.path() / "Terabyte.txt", std::uint64_t(1) << 40);
    fs::create_symlink("Terabyte.txt", dir.path() / "LinkToTerabyte.txt");
    const std::string atMost = " GB; a map file is at most 1000000000 bytes";
    const struct {
        fs::path path;
        std::string reason;
    } cases[] = {
        // None of these may block or read for ever. (A missing file, a folder and a sparse
        // terabyte are in the table.)
        {dir.path() / "Pipe.txt", "it is not a regular file"},
        {dir.path() / "Endless.txt", "it is not a regular file"},
        {dir.path() / "Sparse.txt", "it is 1.0" + atMost},
        {dir.path() / "LinkToTerabyte.txt", "it is 1099.5" + atMost},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        TileMap map = untouchedMap();
        try {
            loadMapFile(map, c.path);
            ADD_FAILURE() << "no error";
        } catch (const MapFileError& error) {
            EXPECT_EQ(std::string(error.what()),
                      "cannot open " + detail::pathText(c.path) + " for reading: " + c.reason);
            EXPECT_EQ(error.row(), -1);
        }
        EXPECT_EQ(map, untouchedMap());
    }
}

// A pipe renamed over the map between a check of the name and the open must not block the load:
// whatever the open finds is checked after it.
TEST(LoadMapFile, APipeSwappedInNeverBlocks) {
    const TempDir dir;
    const fs::path map = dir.path() / "MyMap.txt";
    const fs::path file = dir.path() / "file";
    const fs::path pipe = dir.path() / "pipe";
    const std::string bytes = crLf(sampleLines());
    writeBytes(map, bytes);
    std::atomic<bool> done = false;
    std::thread swapper([&] {
        while (!done) {
            writeBytes(file, bytes);
            fs::rename(file, map);
            ::mkfifo(pipe.c_str(), 0600);
            fs::rename(pipe, map);
        }
    });
    int loaded = 0;
    int refused = 0;
    for (int attempt = 0; attempt < 1000; ++attempt) {
        TileMap readBack;
        try {
            loadMapFile(readBack, map);
            EXPECT_EQ(detail::toRows(readBack),
                      detail::toRows(detail::fromRows(test::kSampleRows)));
            ++loaded;
        } catch (const MapFileError& error) {
            EXPECT_EQ(std::string(error.what()), "cannot open " + detail::pathText(map) +
                                                     " for reading: it is not a regular file");
            ++refused;
        }
    }
    done = true;
    swapper.join();
    EXPECT_EQ(loaded + refused, 1000);
}

// Printable ASCII, every value from -32 to 62 in turn.
TileMap printableMap() {
    TileMap map;
    for (int32_t row = 0; row < kMapCells; ++row) {
        for (int32_t column = 0; column < kMapCells; ++column) {
            map.setCell(column, row, -32 + TileMap::position(column, row) % 95);
        }
    }
    return map;
}

TEST(WriteMap, WritesEveryRowWithCrLf) {
    std::ostringstream out;
    detail::writeMap(out, detail::fromRows(test::kSampleRows), "MyMap.txt");
    EXPECT_EQ(out.str(), crLf(sampleLines()));
    EXPECT_EQ(out.str().size(), 483u);
}

TEST(WriteMap, WrittenMapsReadBackUnchanged) {
    for (const TileMap& map : {detail::fromRows(test::kSampleRows), printableMap()}) {
        SCOPED_TRACE(detail::toRows(map));
        std::stringstream file;
        detail::writeMap(file, map, "MyMap.txt");
        EXPECT_EQ(file.str().size(), kMapFileBytes);
        TileMap readBack = untouchedMap();
        detail::readMap(file, readBack, "MyMap.txt");
        EXPECT_EQ(detail::toRows(readBack), detail::toRows(map));
    }
}

TEST(WriteMap, RefusesCellsWithoutACharacter) {
    const struct {
        int32_t column;
        int32_t row;
        int32_t value;
        std::string_view place;
    } cases[] = {
        {0, 0, -65, "column 1, row 1 (counting from 1)"},
        {20, 20, 192, "column 21, row 21 (counting from 1)"},
        {3, 1, std::numeric_limits<int32_t>::max(), "column 4, row 2 (counting from 1)"},
        {1, 3, std::numeric_limits<int32_t>::min(), "column 2, row 4 (counting from 1)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        TileMap map = detail::fromRows(test::kSampleRows);
        map.setCell(c.column, c.row, c.value);
        std::ostringstream out;
        try {
            detail::writeMap(out, map, "MyMap.txt");
            ADD_FAILURE() << "no error";
        } catch (const MapFileError& error) {
            EXPECT_TRUE(contains(error.what(), "MyMap.txt: "));
            EXPECT_TRUE(contains(error.what(), c.place));
            EXPECT_TRUE(contains(error.what(), "holds " + std::to_string(c.value)));
            EXPECT_EQ(error.row(), c.row);
            EXPECT_EQ(error.column(), c.column);
        }
        EXPECT_EQ(out.str(), "");
    }
}

TEST(WriteMap, ReportsAFailingStream) {
    std::ostringstream out;
    out.setstate(std::ios::badbit);
    EXPECT_THROW(detail::writeMap(out, TileMap(), "MyMap.txt"), MapFileError);
}

const std::string kUnreadable = "(unreadable)";

// One entry of a folder as lstat sees it; pipes and devices are never opened.
struct Entry {
    std::string kind; // "file", "link", "directory" or "other"
    mode_t mode = 0;
    uid_t owner = 0;
    gid_t group = 0;
    std::string content; // a file's bytes, a link's target
    // Extended attributes, ACLs among them, but no security labels, which the system gives;
    // one the test may not read holds kUnreadable, as does a file's content.
    std::map<std::string, std::string> attributes;

    bool operator==(const Entry&) const = default;
};

void PrintTo(const Entry& entry, std::ostream* out) {
    *out << entry.kind << " " << std::oct << entry.mode << std::dec << " " << entry.owner << ":"
         << entry.group << " \"" << entry.content << "\"";
    for (const auto& [name, value] : entry.attributes) {
        *out << " " << name << "=" << testing::PrintToString(value);
    }
}

std::map<std::string, std::string> attributesOf(const fs::path& path) {
    std::map<std::string, std::string> attributes;
    std::string names(65536, '\0');
    const ssize_t size = ::llistxattr(path.c_str(), names.data(), names.size());
    EXPECT_TRUE(size >= 0 || errno == ENOTSUP) << path << ": " << std::strerror(errno);
    names.resize(size > 0 ? static_cast<std::size_t>(size) : 0);
    for (std::size_t start = 0; start < names.size(); start = names.find('\0', start) + 1) {
        const std::string name = names.c_str() + start;
        if (name.starts_with("security.")) {
            continue;
        }
        std::string value(65536, '\0');
        const ssize_t length = ::lgetxattr(path.c_str(), name.c_str(), value.data(), value.size());
        value.resize(length >= 0 ? static_cast<std::size_t>(length) : 0);
        attributes[name] = length >= 0 ? value : kUnreadable;
    }
    return attributes;
}

using Snapshot = std::map<std::string, Entry>;

// Walks by hand: the standard iterator asks for the status of links, which fails on a loop.
void addEntries(const fs::path& folder, const fs::path& base, Snapshot& entries) {
    for (const auto& item : fs::directory_iterator(folder)) {
        struct stat info {};
        EXPECT_EQ(::lstat(item.path().c_str(), &info), 0) << item.path();
        Entry entry{"other", info.st_mode & 07777,     info.st_uid, info.st_gid,
                    {},      attributesOf(item.path())};
        if (S_ISREG(info.st_mode)) {
            entry.kind = "file";
            entry.content =
                ::access(item.path().c_str(), R_OK) == 0 ? readBytes(item.path()) : kUnreadable;
        } else if (S_ISLNK(info.st_mode)) {
            entry.kind = "link";
            entry.content = fs::read_symlink(item.path()).string();
        } else if (S_ISDIR(info.st_mode)) {
            entry.kind = "directory";
            addEntries(item.path(), base, entries);
        }
        entries[item.path().lexically_relative(base).string()] = entry;
    }
}

Snapshot snapshot(const fs::path& folder) {
    Snapshot entries;
    addEntries(folder, folder, entries);
    return entries;
}

std::size_t openFileCount() {
    const fs::directory_iterator descriptors("/proc/self/fd");
    return static_cast<std::size_t>(std::distance(begin(descriptors), end(descriptors)));
}

const std::string kOldMap = "the map as it was\r\n";

void oldMap(const fs::path& path, fs::perms mode) {
    writeBytes(path, kOldMap);
    fs::permissions(path, mode);
}

// Runs what in a child process as user uid in group gid alone. 0: what returned true, 1: it
// returned false, 2: the child could not become that user.
int runAs(uid_t uid, gid_t gid, const std::function<bool()>& what) {
    const pid_t child = ::fork();
    if (child == 0) {
        const bool became =
            ::setgroups(0, nullptr) == 0 && ::setgid(gid) == 0 && ::setuid(uid) == 0;
        ::_exit(!became ? 2 : what() ? 0 : 1);
    }
    int status = -1;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

void setAttribute(const fs::path& path, const char* name, std::string_view value) {
    if (::setxattr(path.c_str(), name, value.data(), value.size(), 0) == 0) {
        return;
    }
    if (errno == ENOTSUP) {
        GTEST_SKIP() << "the file system of " << path << " takes no " << name;
    }
    FAIL() << "cannot set " << name << " on " << path << ": " << std::strerror(errno);
}

// A POSIX ACL as the kernel keeps it in system.posix_acl_access (or _default): the entries in
// its order, the owner, named users, the group, named groups, the mask, everyone else.
struct AclEntry {
    std::uint16_t tag;
    std::uint16_t permissions;
    std::uint32_t id = static_cast<std::uint32_t>(ACL_UNDEFINED_ID);
};

std::string aclBytes(std::initializer_list<AclEntry> entries) {
    const posix_acl_xattr_header header{POSIX_ACL_XATTR_VERSION};
    std::string bytes(reinterpret_cast<const char*>(&header), sizeof header);
    for (const AclEntry& entry : entries) {
        const posix_acl_xattr_entry stored{entry.tag, entry.permissions, entry.id};
        bytes.append(reinterpret_cast<const char*>(&stored), sizeof stored);
    }
    return bytes;
}

constexpr uid_t kDaemon = 1; // an ordinary user other than nobody, on every Debian system
constexpr std::uint16_t kReadWrite = ACL_READ | ACL_WRITE;

// rw-rw-r-- with the ACL: the owner and daemon may write, the group may only read; the group
// bits are the mask.
const std::string kAclDaemonWrites = aclBytes({{ACL_USER_OBJ, kReadWrite},
                                               {ACL_USER, kReadWrite, kDaemon},
                                               {ACL_GROUP_OBJ, ACL_READ},
                                               {ACL_MASK, kReadWrite},
                                               {ACL_OTHER, ACL_READ}});

bool canOpenForWriting(const fs::path& path, uid_t uid, gid_t gid) {
    const int status = runAs(uid, gid, [&] {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
        return fd >= 0 && ::close(fd) == 0;
    });
    EXPECT_TRUE(status == 0 || status == 1) << "could not run as " << uid << ":" << gid;
    return status == 0;
}

const std::string kOrigin = "drawn by hand";

// How the writer gets its temporary file: unnamed (O_TMPFILE), or named, as where the file
// system has no unnamed ones.
enum class TemporaryFiles { Unnamed, Named };

std::string nameOf(TemporaryFiles files) {
    return files == TemporaryFiles::Unnamed ? "Unnamed" : "Named";
}

// A folder laid out by arrange, and a save to savePath in it. The new map must land at savedAt
// (links followed by hand) and nothing else may change; or the save fails with the error, which
// depends on whether root saves, and nothing changes at all.
struct SaveCase {
    const char* name;
    void (*arrange)(const fs::path& folder);
    std::string_view errorAsRoot; // empty when the save succeeds
    std::string_view errorAsUser;
    const char* savedAt = "MyMap.txt";
    const char* savePath = "MyMap.txt";
    // What the folder's state cannot show, checked after the save.
    void (*check)(const fs::path& folder) = nullptr;
};

void PrintTo(const SaveCase& c, std::ostream* out) {
    *out << c.name;
}

const SaveCase kSaveCases[] = {
    {"NewFileGetsWhatTheUmaskLeaves", [](const fs::path&) {}, "", ""},
    {"ReplacedFileKeepsItsMode",
     [](const fs::path& folder) { oldMap(folder / "MyMap.txt", fs::perms(0604)); }, "", ""},
    // As a plain open for writing: root may write it, anyone else may not.
    {"ReadOnlyFile", [](const fs::path& folder) { oldMap(folder / "MyMap.txt", fs::perms(0444)); },
     "", "it is read-only"},
    {"ReplacedFileKeepsItsOwnerAndGroup",
     [](const fs::path& folder) {
         oldMap(folder / "MyMap.txt", fs::perms(0600));
         if (::geteuid() == 0) {
             ASSERT_EQ(::chown((folder / "MyMap.txt").c_str(), 65534, 65534), 0);
         }
     },
     "", ""},
    {"HardLinkKeepsTheOldMapUnderItsOtherName",
     [](const fs::path& folder) {
         oldMap(folder / "MyMap.txt", fs::perms(0644));
         fs::create_hard_link(folder / "MyMap.txt", folder / "Other.txt");
     },
     "", ""},
    {"LinkIsWrittenThrough",
     [](const fs::path& folder) {
         fs::create_directory(folder / "maps");
         oldMap(folder / "maps" / "Real.txt", fs::perms(0640));
         fs::create_symlink("maps/Real.txt", folder / "MyMap.txt");
     },
     "", "", "maps/Real.txt"},
    {"ChainOfLinks",
     [](const fs::path& folder) {
         fs::create_directory(folder / "maps");
         oldMap(folder / "maps" / "Real.txt", fs::perms(0640));
         fs::create_symlink("../maps/Real.txt", folder / "maps" / "Second.txt");
         fs::create_symlink(folder / "maps" / "Second.txt", folder / "MyMap.txt");
     },
     "", "", "maps/Real.txt"},
    {"LinkToNowhereGetsItsFile",
     [](const fs::path& folder) {
         fs::create_directory(folder / "maps");
         fs::create_symlink("maps/New.txt", folder / "MyMap.txt");
     },
     "", "", "maps/New.txt"},
    // Root follows no one else's link in a sticky folder that anyone may write, as the kernel's
    // fs.protected_symlinks has it; as anyone else the link is their own.
    {"OthersLinkInAStickyFolder",
     [](const fs::path& folder) {
         fs::create_directory(folder / "shared");
         fs::permissions(folder / "shared", fs::perms(01777));
         oldMap(folder / "shared" / "Real.txt", fs::perms(0644));
         fs::create_symlink("Real.txt", folder / "shared" / "MyMap.txt");
         if (::geteuid() == 0) {
             ASSERT_EQ(::lchown((folder / "shared" / "MyMap.txt").c_str(), 65534, 65534), 0);
         }
     },
     "cannot follow the link: Permission denied", "", "shared/Real.txt", "shared/MyMap.txt"},
    {"LinkLoop",
     [](const fs::path& folder) {
         fs::create_symlink("Loop.txt", folder / "MyMap.txt");
         fs::create_symlink("MyMap.txt", folder / "Loop.txt");
     },
     "Too many levels of symbolic links", "Too many levels of symbolic links"},
    {"Pipe",
     [](const fs::path& folder) { ASSERT_EQ(::mkfifo((folder / "MyMap.txt").c_str(), 0644), 0); },
     "it is not a regular file", "it is not a regular file"},
    {"LinkToADevice",
     [](const fs::path& folder) { fs::create_symlink("/dev/null", folder / "MyMap.txt"); },
     "it is not a regular file", "it is not a regular file"},
    {"DirectoryInTheWay",
     [](const fs::path& folder) {
         fs::create_directory(folder / "MyMap.txt");
         writeBytes(folder / "MyMap.txt" / "inside.txt", "keep me");
     },
     "Is a directory", "Is a directory"},
    {"MissingFolder", [](const fs::path&) {}, "No such file or directory",
     "No such file or directory", nullptr, "Missing/MyMap.txt"},
    // The folder takes no new file, but the file may be written: it is, in place.
    {"ReadOnlyFolderWritableFile",
     [](const fs::path& folder) {
         oldMap(folder / "MyMap.txt", fs::perms(0644));
         fs::permissions(folder, fs::perms(0555));
     },
     "", ""},
    {"ReadOnlyFolderReadOnlyFile",
     [](const fs::path& folder) {
         oldMap(folder / "MyMap.txt", fs::perms(0444));
         fs::permissions(folder, fs::perms(0555));
     },
     "", "it is read-only"},
    {"ReadOnlyFolderNoFile",
     [](const fs::path& folder) { fs::permissions(folder, fs::perms(0555)); }, "",
     "Permission denied"},
    // The ACL stays, and with it the mask that the group bits show: daemon may still write, and
    // a member of the group, who could only read, still cannot write.
    {"AclGrantingAnotherUserWrite",
     [](const fs::path& folder) {
         fs::permissions(folder, fs::perms(0755));
         oldMap(folder / "MyMap.txt", fs::perms(0644));
         setAttribute(folder / "MyMap.txt", "system.posix_acl_access", kAclDaemonWrites);
     },
     "", "", "MyMap.txt", "MyMap.txt",
     [](const fs::path& folder) {
         // Only root can be someone else; the folder's state shows the ACL and mode as they were.
         if (::geteuid() == 0) {
             const fs::path map = folder / "MyMap.txt";
             EXPECT_TRUE(canOpenForWriting(map, kDaemon, kDaemon)) << "daemon lost write";
             EXPECT_FALSE(canOpenForWriting(map, 65534, ::getegid())) << "the group gained write";
         }
     }},
    {"UserAttributeIsKept",
     [](const fs::path& folder) {
         oldMap(folder / "MyMap.txt", fs::perms(0640));
         setAttribute(folder / "MyMap.txt", "user.origin", kOrigin);
     },
     "", ""},
    // Attributes of a file its owner may not read are not the owner's to read either: as nobody
    // the save cannot copy them and writes in place; root copies them.
    {"AttributeTheSaverCannotRead",
     [](const fs::path& folder) {
         oldMap(folder / "MyMap.txt", fs::perms(0600));
         setAttribute(folder / "MyMap.txt", "user.origin", kOrigin);
         fs::permissions(folder / "MyMap.txt", fs::perms(0200));
     },
     "", "", "MyMap.txt", "MyMap.txt",
     [](const fs::path& folder) {
         const fs::path map = folder / "MyMap.txt";
         fs::permissions(map, fs::perms(0600));
         EXPECT_EQ(attributesOf(map),
                   (std::map<std::string, std::string>{{"user.origin", kOrigin}}));
         EXPECT_EQ(readBytes(map), crLf(sampleLines()));
         fs::permissions(map, fs::perms(0200));
     }},
    // A new file would take the folder's default ACL; the old one had none, so the saved one has
    // none: daemon, who could not read the map, still cannot.
    {"FolderDefaultAclIsNotGivenToAFileWithout",
     [](const fs::path& folder) {
         fs::create_directory(folder / "maps");
         oldMap(folder / "maps" / "MyMap.txt", fs::perms(0640));
         setAttribute(folder / "maps", "system.posix_acl_default",
                      aclBytes({{ACL_USER_OBJ, kReadWrite | ACL_EXECUTE},
                                {ACL_USER, kReadWrite | ACL_EXECUTE, kDaemon},
                                {ACL_GROUP_OBJ, ACL_READ | ACL_EXECUTE},
                                {ACL_MASK, kReadWrite | ACL_EXECUTE},
                                {ACL_OTHER, 0}}));
     },
     "", "", "maps/MyMap.txt", "maps/MyMap.txt"},
};

// Root ignores permissions, so tools/save-as-nobody.sh runs these as user nobody as well.
class WriteMapFile : public testing::TestWithParam<std::tuple<TemporaryFiles, SaveCase>> {
protected:
    void SetUp() override {
        mOldMask = ::umask(027);
        detail::setUnnamedTemporaryFiles(std::get<0>(GetParam()) == TemporaryFiles::Unnamed);
    }
    void TearDown() override {
        detail::setUnnamedTemporaryFiles(true);
        ::umask(mOldMask);
    }

    TempDir mDir;
    mode_t mOldMask = 0;
    const TileMap mMap = detail::fromRows(test::kSampleRows);
};

TEST_P(WriteMapFile, SavesWhatAPlainWriteWouldAndChangesNothingElse) {
    const SaveCase& c = std::get<1>(GetParam());
    c.arrange(mDir.path());
    if (HasFatalFailure() || IsSkipped()) {
        return;
    }
    const Snapshot before = snapshot(mDir.path());
    const std::size_t openFiles = openFileCount();
    const fs::path path = mDir.path() / c.savePath;
    const std::string_view error = ::geteuid() == 0 ? c.errorAsRoot : c.errorAsUser;
    try {
        writeMapFile(mMap, path);
        EXPECT_EQ(error, "") << "the save succeeded";
    } catch (const MapFileError& failure) {
        EXPECT_NE(error, "") << failure.what();
        EXPECT_TRUE(contains(failure.what(), "cannot save " + path.string()));
        EXPECT_TRUE(contains(failure.what(), error));
    }
    EXPECT_EQ(openFileCount(), openFiles);
    Snapshot expected = before;
    if (error.empty()) {
        const auto old = before.find(c.savedAt);
        Entry saved = old != before.end() ? old->second
                                          : Entry{"file", 0640, ::geteuid(), ::getegid(), {}, {}};
        // A file the test may not read stays so; the case's check reads it.
        if (saved.content != kUnreadable) {
            saved.content = crLf(sampleLines());
        }
        expected[c.savedAt] = saved;
    }
    if (c.check != nullptr) {
        c.check(mDir.path());
    }
    EXPECT_EQ(snapshot(mDir.path()), expected);
}

INSTANTIATE_TEST_SUITE_P(Saves, WriteMapFile,
                         testing::Combine(testing::Values(TemporaryFiles::Unnamed,
                                                          TemporaryFiles::Named),
                                          testing::ValuesIn(kSaveCases)),
                         [](const auto& generated) {
                             return nameOf(std::get<0>(generated.param)) + "_" +
                                    std::get<1>(generated.param).name;
                         });

TEST(WriteMapFileCell, CellWithoutACharacterLeavesTheFileAlone) {
    const TempDir dir;
    oldMap(dir.path() / "MyMap.txt", fs::perms(0600));
    const Snapshot before = snapshot(dir.path());
    TileMap map = detail::fromRows(test::kSampleRows);
    map.setCell(5, 5, 300);
    try {
        writeMapFile(map, dir.path() / "MyMap.txt");
        ADD_FAILURE() << "the save succeeded";
    } catch (const MapFileError& error) {
        EXPECT_TRUE(contains(error.what(), "column 6, row 6 (counting from 1) holds 300"));
    }
    EXPECT_EQ(snapshot(dir.path()), before);
}

// The umask belongs to the whole process: a save that set it even for a moment would give files
// that other threads create meanwhile the wrong mode.
TEST(WriteMapFileUmask, OtherThreadsFilesKeepTheirMode) {
    const TempDir dir;
    const mode_t oldMask = ::umask(022);
    std::atomic<bool> done = false;
    int created = 0;
    int wrongMode = 0;
    std::thread creator([&] {
        const fs::path probe = dir.path() / "probe";
        while (!done) {
            const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            struct stat info {};
            wrongMode += ::fstat(fd, &info) != 0 || (info.st_mode & 0777) != 0644;
            ++created;
            ::close(fd);
            ::unlink(probe.c_str());
        }
    });
    const TileMap map = detail::fromRows(test::kSampleRows);
    for (int save = 0; save < 500; ++save) {
        fs::remove(dir.path() / "MyMap.txt");
        writeMapFile(map, dir.path() / "MyMap.txt");
    }
    done = true;
    creator.join();
    ::umask(oldMask);
    EXPECT_EQ(wrongMode, 0) << "of " << created << " files";
}

// Another user's file that the saver may write stays its owner's, written in place: a sticky
// folder that anyone may write, such as /tmp, lets only a file's owner replace it; and in any
// folder a new file would be the saver's, the ACL's owner and group entries then the saver's and
// the saver's group's. Arranging another user's file needs root.
TEST(SaveByAnotherUser, FileStaysItsOwnersWrittenInPlace) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only root can give the file to another user";
    }
    const struct {
        const char* name;
        fs::perms folderMode;
        fs::perms fileMode;
        const std::string* acl;
        uid_t saver;
    } cases[] = {
        {"file others may write, in a sticky folder", fs::perms(01777), fs::perms(0666), nullptr,
         65534},
        {"file an ACL lets daemon write, in a folder anyone may write", fs::perms(0777),
         fs::perms(0644), &kAclDaemonWrites, kDaemon},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TempDir dir;
        fs::permissions(dir.path(), c.folderMode);
        oldMap(dir.path() / "MyMap.txt", c.fileMode);
        if (c.acl != nullptr) {
            setAttribute(dir.path() / "MyMap.txt", "system.posix_acl_access", *c.acl);
            if (IsSkipped()) {
                return;
            }
        }
        Snapshot expected = snapshot(dir.path());
        expected["MyMap.txt"].content = crLf(sampleLines());
        const int status = runAs(c.saver, c.saver, [&] {
            try {
                writeMapFile(detail::fromRows(test::kSampleRows), dir.path() / "MyMap.txt");
                return true;
            } catch (...) {
                return false;
            }
        });
        EXPECT_EQ(status, 0) << "the save failed (1) or could not become the saver (2)";
        EXPECT_EQ(snapshot(dir.path()), expected);
    }
}

// A file system without extended attributes (ramfs) has nothing to keep: the save is the usual
// one, atomic (the hard link keeps the old map), as root and as nobody. Mounting needs root; the
// mount lives in a mount namespace of this process's own, so it never outlasts the test.
TEST(SaveWithoutExtendedAttributes, IsAtomicAsUsual) {
    if (::geteuid() != 0 || ::unshare(CLONE_NEWNS) != 0 ||
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        GTEST_SKIP() << "cannot mount a file system here: " << std::strerror(errno);
    }
    const TempDir dir;
    const fs::path folder = dir.path() / "ramfs";
    fs::create_directory(folder);
    if (::mount("ramfs", folder.c_str(), "ramfs", 0, nullptr) != 0) {
        GTEST_SKIP() << "cannot mount a ramfs: " << std::strerror(errno);
    }
    struct Unmount {
        const fs::path& folder;
        ~Unmount() { ::umount2(folder.c_str(), MNT_DETACH); }
    } unmount{folder};
    fs::permissions(dir.path(), fs::perms(0755));
    fs::permissions(folder, fs::perms(0777));
    const TileMap map = detail::fromRows(test::kSampleRows);
    for (const TemporaryFiles files : {TemporaryFiles::Unnamed, TemporaryFiles::Named}) {
        for (const uid_t saver : {uid_t{0}, uid_t{65534}}) {
            SCOPED_TRACE(nameOf(files) + " as " + std::to_string(saver));
            oldMap(folder / "MyMap.txt", fs::perms(0640));
            ASSERT_EQ(::chown((folder / "MyMap.txt").c_str(), saver, saver), 0);
            fs::create_hard_link(folder / "MyMap.txt", folder / "Other.txt");
            ASSERT_EQ(attributesOf(folder / "MyMap.txt").size(), 0u);
            const Snapshot before = snapshot(folder);
            const int status = runAs(saver, saver, [&] {
                detail::setUnnamedTemporaryFiles(files == TemporaryFiles::Unnamed);
                try {
                    writeMapFile(map, folder / "MyMap.txt");
                    return true;
                } catch (const MapFileError& error) {
                    std::fprintf(stderr, "%s\n", error.what());
                    return false;
                }
            });
            EXPECT_EQ(status, 0) << "the save failed (1) or could not become the saver (2)";
            Snapshot expected = before;
            expected["MyMap.txt"].content = crLf(sampleLines());
            EXPECT_EQ(snapshot(folder), expected);
            fs::remove(folder / "MyMap.txt");
            fs::remove(folder / "Other.txt");
        }
    }
}

class KilledSave : public testing::TestWithParam<TemporaryFiles> {};

// The kernel ends a process that writes past its file size limit (SIGXFSZ), so this save dies
// with 100 of its 483 bytes written, as one killed by a user or a power cut would.
TEST_P(KilledSave, LeavesTheOldFile) {
    const TempDir dir;
    oldMap(dir.path() / "MyMap.txt", fs::perms(0644));
    const Snapshot before = snapshot(dir.path());
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const rlimit noCore{0, 0};
        const rlimit size{100, 100};
        ::setrlimit(RLIMIT_CORE, &noCore);
        ::setrlimit(RLIMIT_FSIZE, &size);
        detail::setUnnamedTemporaryFiles(GetParam() == TemporaryFiles::Unnamed);
        try {
            writeMapFile(detail::fromRows(test::kSampleRows), dir.path() / "MyMap.txt");
        } catch (...) {
        }
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the save was not cut short";
    EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
    const Snapshot after = snapshot(dir.path());
    EXPECT_EQ(after.at("MyMap.txt"), before.at("MyMap.txt"));
    if (GetParam() == TemporaryFiles::Unnamed) {
        EXPECT_EQ(after, before) << "the unnamed temporary file got a name";
    } else {
        EXPECT_EQ(after.size(), 2u) << "the named temporary file stays, which is why it is second";
    }
}

INSTANTIATE_TEST_SUITE_P(Saves, KilledSave,
                         testing::Values(TemporaryFiles::Unnamed, TemporaryFiles::Named),
                         [](const auto& generated) { return nameOf(generated.param); });

} // namespace
