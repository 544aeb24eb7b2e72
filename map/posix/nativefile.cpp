// SPDX-License-Identifier: MIT
// The map file's reading and saving on Linux.
#include "map/nativefile.h"

#include "map/mapfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace tilemap::detail {

namespace fs = std::filesystem;

namespace {

std::string errorText(int error) {
    return error == 0 ? std::string("unknown reason") : std::system_category().message(error);
}

bool gUnnamedTemporaryFiles = true;

constexpr mode_t kPermissionBits = S_IRWXU | S_IRWXG | S_IRWXO;

std::string typeProblem(mode_t mode) {
    return S_ISDIR(mode) ? errorText(EISDIR) : std::string("it is not a regular file");
}

} // namespace

InputFile::InputFile(const fs::path& path) {
    const auto fail = [&](const std::string& reason) {
        throw MapFileError("cannot open " + pathText(path) + " for reading: " + reason);
    };
    // Opening some devices does something (a watchdog starts counting), so a name that is plainly
    // no regular file is not opened at all; the check after the open is the one that counts.
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
        fail(typeProblem(info.st_mode));
    }
    // O_NONBLOCK: a pipe opens without waiting for a writer, and a /proc file that stat calls
    // regular but that would wait for data (kmsg) reports that instead of blocking.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        fail(errorText(errno));
    }
    if (::fstat(fd, &info) != 0) {
        const int error = errno;
        ::close(fd);
        fail(errorText(error));
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        fail(typeProblem(info.st_mode));
    }
    mHandle = fd;
    mSize = static_cast<std::uint64_t>(info.st_size);
}

InputFile::~InputFile() {
    ::close(static_cast<int>(mHandle));
}

std::size_t InputFile::read(char* buffer, std::size_t count, std::error_code& error) {
    for (;;) {
        const ssize_t got = ::read(static_cast<int>(mHandle), buffer, count);
        if (got >= 0) {
            return static_cast<std::size_t>(got);
        }
        if (errno != EINTR) {
            error.assign(errno, std::system_category());
            return 0;
        }
    }
}

namespace {

// The target's name and six random letters and digits, for a name no other save picks at the
// same time.
fs::path temporaryNameFor(const fs::path& target) {
    static constexpr std::string_view kCharacters =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device device;
    std::uniform_int_distribution<std::size_t> pick(0, kCharacters.size() - 1);
    std::string suffix = ".XXXXXX";
    for (std::size_t i = 1; i < suffix.size(); ++i) {
        suffix[i] = kCharacters[pick(device)];
    }
    fs::path name = target;
    name += suffix;
    return name;
}

constexpr const char* kAccessAcl = "system.posix_acl_access";

// An extended attribute of the old file that its replacement must carry.
struct Attribute {
    std::string name;
    std::string value;
};

// The old file's extended attributes, its access ACL last. Security labels are left out: the
// system's policy gives the new file its own, and a file capability goes with any write anyway.
// Trusted ones are listed to root alone, who keeps them; no one else can know of them. Returns 0,
// or the error that keeps them from being read (EACCES: user attributes need read permission). A
// file system without extended attributes has none.
int readAttributes(const fs::path& path, std::vector<Attribute>& attributes) {
    attributes.clear();
    const ssize_t listed = ::listxattr(path.c_str(), nullptr, 0);
    if (listed < 0) {
        return errno == ENOTSUP ? 0 : errno;
    }
    std::string names(static_cast<std::size_t>(listed), '\0');
    const ssize_t size = ::listxattr(path.c_str(), names.data(), names.size());
    if (size < 0) {
        return errno; // ERANGE: one was added meanwhile; the save goes in place
    }
    names.resize(static_cast<std::size_t>(size));
    for (std::size_t start = 0; start < names.size();) {
        const std::size_t end = std::min(names.find('\0', start), names.size());
        std::string name = names.substr(start, end - start);
        start = end + 1;
        if (name.empty() || name.starts_with("security.")) {
            continue;
        }
        const ssize_t length = ::getxattr(path.c_str(), name.c_str(), nullptr, 0);
        if (length < 0) {
            return errno;
        }
        std::string value(static_cast<std::size_t>(length), '\0');
        const ssize_t got = ::getxattr(path.c_str(), name.c_str(), value.data(), value.size());
        if (got < 0) {
            return errno;
        }
        value.resize(static_cast<std::size_t>(got));
        attributes.push_back({std::move(name), std::move(value)});
    }
    std::stable_partition(attributes.begin(), attributes.end(),
                          [](const Attribute& attribute) { return attribute.name != kAccessAcl; });
    return 0;
}

// One save: the checks a plain open for writing would make, then a complete new file under a
// temporary name that is renamed over the target.
class Save {
public:
    Save(const fs::path& path, std::string_view bytes)
        : mSubject(path.string())
        , mTarget(path)
        , mBytes(bytes) {}
    ~Save();
    Save(const Save&) = delete;
    Save& operator=(const Save&) = delete;

    void run();

private:
    [[noreturn]] void fail(const std::string& reason) const;
    [[noreturn]] void fail(const char* what, int error) const;
    void followLinks();
    void examineTarget();
    bool createTemporary();
    int createNamed(mode_t mode);
    bool fillTemporary();
    bool copyAttributes();
    void dropTemporary();
    void nameUnnamed();
    void writeAll();
    void writeInPlace();

    std::string mSubject; // the name in messages
    fs::path mTarget;     // the file itself, past any links
    std::string_view mBytes;
    bool mExists = false;
    struct stat mOld {};
    std::vector<Attribute> mAttributes; // the old file's, to keep
    bool mAttributesRead = false;
    int mFd = -1;
    fs::path mTemporaryName; // empty while the temporary file has no name, and once renamed
    bool mInPlace = false;
};

Save::~Save() {
    if (mFd >= 0) {
        ::close(mFd);
    }
    if (!mTemporaryName.empty()) {
        ::unlink(mTemporaryName.c_str());
    }
}

void Save::fail(const std::string& reason) const {
    throw MapFileError("cannot save " + mSubject + ": " + reason);
}

void Save::fail(const char* what, int error) const {
    fail(what + (": " + errorText(error)));
}

void Save::run() {
    followLinks();
    examineTarget();
    // Whatever of the old file a new one cannot be given stays where it is, with the file itself:
    // the save then writes in place, as a plain save would.
    if ((mExists && !mAttributesRead) || !createTemporary()) {
        writeInPlace();
        return;
    }
    if (!fillTemporary()) {
        dropTemporary();
        writeInPlace();
        return;
    }
    if (mTemporaryName.empty()) {
        nameUnnamed();
    }
    if (::close(std::exchange(mFd, -1)) != 0) {
        fail("cannot close the temporary file", errno);
    }
    if (::rename(mTemporaryName.c_str(), mTarget.c_str()) != 0) {
        // A sticky folder (/tmp) lets only the file's owner replace it, though others may write
        // it: the same case as a folder that takes no new file. The destructor removes the copy.
        if ((errno == EPERM || errno == EACCES) && mExists) {
            writeInPlace();
            return;
        }
        fail("cannot replace the file", errno);
    }
    mTemporaryName.clear();
    // Best effort: the rename has happened, this only makes it survive a power cut sooner.
    const fs::path folder = mTarget.has_parent_path() ? mTarget.parent_path() : fs::path(".");
    const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0) {
        ::fsync(folderFd);
        ::close(folderFd);
    }
}

// The link stays and the file it leads to is replaced, as an open for writing would write
// through it; a link to nowhere gets its file created.
void Save::followLinks() {
    for (int hops = 0;; ++hops) {
        struct stat info {};
        if (::lstat(mTarget.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            break;
        }
        if (hops == 40) {
            fail("cannot follow its links", ELOOP);
        }
        // The kernel's rule for following links (fs.protected_symlinks, on by default), which a
        // link followed by hand would bypass: in a sticky folder that anyone may write, such as
        // /tmp, only a link of the saver's own or of the folder's owner is followed, so nobody
        // can plant one that makes root overwrite another file. Applied even where the rule is
        // turned off.
        const fs::path folder = mTarget.has_parent_path() ? mTarget.parent_path() : fs::path(".");
        struct stat folderInfo {};
        if (info.st_uid != ::geteuid() && ::stat(folder.c_str(), &folderInfo) == 0 &&
            (folderInfo.st_mode & (S_ISVTX | S_IWOTH)) == (S_ISVTX | S_IWOTH) &&
            folderInfo.st_uid != info.st_uid) {
            fail("cannot follow the link", EACCES);
        }
        std::error_code error;
        const fs::path link = fs::read_symlink(mTarget, error);
        if (error) {
            fail("cannot read the link", error.value());
        }
        mTarget = link.is_absolute() ? link : mTarget.parent_path() / link;
    }
    if (mTarget != fs::path(mSubject)) {
        mSubject += " (a link to " + mTarget.string() + ")";
    }
}

void Save::examineTarget() {
    if (::stat(mTarget.c_str(), &mOld) != 0) {
        // A missing folder is reported when the temporary file cannot be created in it.
        if (errno != ENOENT) {
            fail("cannot look at it", errno);
        }
        return;
    }
    mExists = true;
    if (!S_ISREG(mOld.st_mode)) {
        fail(typeProblem(mOld.st_mode));
    }
    // Refused exactly when a plain open for writing would be: root writes a 0444 file.
    if (::faccessat(AT_FDCWD, mTarget.c_str(), W_OK, AT_EACCESS) != 0) {
        if (errno == EACCES) {
            fail("it is read-only");
        }
        fail("cannot write it", errno);
    }
    mAttributesRead = readAttributes(mTarget, mAttributes) == 0;
}

// False when the folder takes no new file but the target exists.
bool Save::createTemporary() {
    const fs::path folder = mTarget.has_parent_path() ? mTarget.parent_path() : fs::path(".");
    // A new map gets what the umask and the folder's default ACL leave of 0666, as the kernel
    // creates it; an existing one's mode and owner are copied before any byte is written.
    const mode_t mode = mExists ? S_IRUSR | S_IWUSR : 0666;
    int error = EOPNOTSUPP;
    if (gUnnamedTemporaryFiles) {
        // Unnamed until complete, so a save that is killed leaves nothing behind.
        mFd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
        error = mFd >= 0 ? 0 : errno;
    }
    // File systems without unnamed files say EOPNOTSUPP, kernels older than 3.11 EISDIR.
    if (error == EOPNOTSUPP || error == EISDIR || error == EINVAL) {
        error = createNamed(mode);
    }
    if (error == 0) {
        return true;
    }
    if ((error == EACCES || error == EPERM) && mExists) {
        return false;
    }
    fail("cannot create a temporary file beside it", error);
}

// Returns the error, or 0.
int Save::createNamed(mode_t mode) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        fs::path name = temporaryNameFor(mTarget);
        mFd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (mFd >= 0) {
            mTemporaryName = std::move(name);
            return 0;
        }
        if (errno != EEXIST) {
            return errno;
        }
    }
    return EEXIST;
}

// False when the temporary file cannot be given all the old file keeps.
bool Save::fillTemporary() {
    if (mExists) {
        // Whoever saves, the file stays its owner's. Where the process may not give it away (not
        // root, or not a member of the group), a new file would be the saver's, with the owner's
        // and the group's rights (and ACL entries) moved to the saver and the saver's group.
        if (::fchown(mFd, mOld.st_uid, mOld.st_gid) != 0 || !copyAttributes()) {
            return false;
        }
        // After fchown, which may clear permission bits, and after the ACL: with one, the group
        // bits are its mask, which this sets to what it was.
        if (::fchmod(mFd, mOld.st_mode & kPermissionBits) != 0) {
            fail("cannot set the permissions of the temporary file", errno);
        }
    }
    writeAll();
    if (::fsync(mFd) != 0) {
        fail("cannot flush the temporary file to disk", errno);
    }
    return true;
}

// The ACL comes last: until then only the file's owner may open it (0600, which masks a default
// ACL's entries to nothing), and once it is set the rights are the old file's, never more in
// between; an attribute set after it could be refused by it. A file without an ACL of its own
// gets none from the folder's default ACL.
bool Save::copyAttributes() {
    const bool acl =
        std::any_of(mAttributes.begin(), mAttributes.end(),
                    [](const Attribute& attribute) { return attribute.name == kAccessAcl; });
    if (!acl && ::fremovexattr(mFd, kAccessAcl) != 0 && errno != ENODATA && errno != ENOTSUP) {
        return false;
    }
    return std::all_of(mAttributes.begin(), mAttributes.end(), [&](const Attribute& attribute) {
        return ::fsetxattr(mFd, attribute.name.c_str(), attribute.value.data(),
                           attribute.value.size(), 0) == 0;
    });
}

// Closes and removes the temporary file unused.
void Save::dropTemporary() {
    ::close(std::exchange(mFd, -1));
    if (!mTemporaryName.empty()) {
        ::unlink(mTemporaryName.c_str());
        mTemporaryName.clear();
    }
}

// The complete file gets a name beside the target; the rename follows at once. /proc's link to
// the descriptor needs no privilege; AT_EMPTY_PATH, for a system without /proc, needs
// CAP_DAC_READ_SEARCH.
void Save::nameUnnamed() {
    const std::string descriptor = "/proc/self/fd/" + std::to_string(mFd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        fs::path name = temporaryNameFor(mTarget);
        int result =
            ::linkat(AT_FDCWD, descriptor.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW);
        if (result != 0 && errno == ENOENT) {
            result = ::linkat(mFd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH);
        }
        if (result == 0) {
            mTemporaryName = std::move(name);
            return;
        }
        if (errno != EEXIST) {
            break;
        }
    }
    fail("cannot give the temporary file a name", errno);
}

void Save::writeAll() {
    std::size_t done = 0;
    while (done < mBytes.size()) {
        const ssize_t written =
            ::pwrite(mFd, mBytes.data() + done, mBytes.size() - done, static_cast<off_t>(done));
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written < 0) {
            fail(mInPlace ? "cannot write it" : "cannot write the temporary file", errno);
        }
        done += static_cast<std::size_t>(written);
    }
}

// The one save that is not atomic: the folder takes no new file, but the file itself may be
// written, so it is, as a plain save would. The bytes are all prepared by now; they go over the
// old ones before the length is cut, so a save cut short leaves a file of the old length holding
// the new map first, never an empty one.
void Save::writeInPlace() {
    mInPlace = true;
    mFd = ::open(mTarget.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (mFd < 0) {
        fail("cannot open it for writing", errno);
    }
    struct stat info {};
    if (::fstat(mFd, &info) != 0) {
        fail("cannot look at it", errno);
    }
    if (!S_ISREG(info.st_mode)) {
        fail(typeProblem(info.st_mode));
    }
    writeAll();
    if (::ftruncate(mFd, static_cast<off_t>(mBytes.size())) != 0) {
        fail("cannot cut the file to its new length", errno);
    }
    if (::fsync(mFd) != 0) {
        fail("cannot flush the file to disk", errno);
    }
    if (::close(std::exchange(mFd, -1)) != 0) {
        fail("cannot close the file", errno);
    }
}

} // namespace

void replaceFile(const fs::path& path, std::string_view bytes) {
    Save(path, bytes).run();
}

void setUnnamedTemporaryFiles(bool allowed) {
    gUnnamedTemporaryFiles = allowed;
}

} // namespace tilemap::detail
