// SPDX-License-Identifier: MIT
// The map file's reading and saving on Windows: UTF-16 names all the way to the system.
#include "map/nativefile.h"

#include "map/mapfile.h"

#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace tilemap::detail {

namespace fs = std::filesystem;

namespace {

std::string utf8(std::wstring_view text) {
    if (text.empty()) {
        return {};
    }
    const int size = static_cast<int>(text.size());
    const int length =
        ::WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(length), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), size, bytes.data(), length, nullptr, nullptr);
    return bytes;
}

std::string systemMessage(DWORD error) {
    wchar_t* buffer = nullptr;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    if (length == 0) {
        return "system error " + std::to_string(error);
    }
    std::wstring text(buffer, length);
    ::LocalFree(buffer);
    // The system's texts end in a full stop and a line end; ours go on after them.
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ' ||
                             text.back() == L'.')) {
        text.pop_back();
    }
    return utf8(text);
}

// advapi32.dll is loaded from the system folder when a save first needs it, not imported: the
// program resolves nothing but Windows' core DLLs at start-up.
struct SecurityFunctions {
    SecurityFunctions() {
        const HMODULE advapi32 =
            ::LoadLibraryExW(L"advapi32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        if (advapi32 != nullptr) {
            // Through the generic function type, which the compiler accepts any function type from.
            readFile = reinterpret_cast<decltype(readFile)>(
                reinterpret_cast<void (*)()>(::GetProcAddress(advapi32, "GetFileSecurityW")));
            setHandle = reinterpret_cast<decltype(setHandle)>(reinterpret_cast<void (*)()>(
                ::GetProcAddress(advapi32, "SetKernelObjectSecurity")));
        }
    }

    decltype(&::GetFileSecurityW) readFile = nullptr;
    decltype(&::SetKernelObjectSecurity) setHandle = nullptr;
};

const SecurityFunctions& securityFunctions() {
    static const SecurityFunctions functions;
    return functions;
}

// A file created beside the target under an unpredictable name. It is deleted again unless it
// took the target's place.
class TemporaryFile {
public:
    explicit TemporaryFile(const std::filesystem::path& target);
    ~TemporaryFile();
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    // Gives the file the target's access rights (its DACL), before any byte is written.
    void copySecurity();
    void write(std::string_view bytes);
    // Flushes and closes the file and puts it in the target's place.
    void replaceTarget();

private:
    [[noreturn]] void fail(const char* what, DWORD error) const;

    std::filesystem::path mTarget;
    std::wstring mPath;
    HANDLE mFile = INVALID_HANDLE_VALUE;
    bool mReplaced = false;
};

TemporaryFile::TemporaryFile(const std::filesystem::path& target)
    : mTarget(target) {
    std::random_device random;
    constexpr int kAttempts = 100;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        std::wstring path = target.native() + L"." + std::to_wstring(random() % 1000000);
        // CREATE_NEW never opens what is already there, so a name taken by someone else, a link
        // among them, only costs another try.
        mFile = ::CreateFileW(path.c_str(), GENERIC_WRITE | WRITE_DAC, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
        if (mFile != INVALID_HANDLE_VALUE) {
            mPath = std::move(path);
            return;
        }
        if (::GetLastError() != ERROR_FILE_EXISTS) {
            break;
        }
    }
    fail("cannot create a temporary file beside it", ::GetLastError());
}

TemporaryFile::~TemporaryFile() {
    if (mFile != INVALID_HANDLE_VALUE) {
        ::CloseHandle(mFile);
    }
    if (!mReplaced && !mPath.empty()) {
        ::DeleteFileW(mPath.c_str());
    }
}

void TemporaryFile::fail(const char* what, DWORD error) const {
    throw MapFileError("cannot save " + pathText(mTarget) + ": " + what + ": " +
                       systemMessage(error));
}

// ReplaceFileW keeps the DACL on Windows, but Wine's merges nothing, and until then the file would
// have the folder's inherited rights, which may be wider. The DACL is copied as it is, its
// inherited entries and protection included.
void TemporaryFile::copySecurity() {
    const SecurityFunctions& functions = securityFunctions();
    if (functions.readFile == nullptr || functions.setHandle == nullptr) {
        fail("cannot read its permissions", ERROR_PROC_NOT_FOUND);
    }
    DWORD size = 0;
    const wchar_t* target = mTarget.c_str();
    functions.readFile(target, DACL_SECURITY_INFORMATION, nullptr, 0, &size);
    std::vector<unsigned char> descriptor(size); // on the heap: aligned as the system wants
    if (size == 0 ||
        !functions.readFile(target, DACL_SECURITY_INFORMATION, descriptor.data(), size, &size)) {
        fail("cannot read its permissions", ::GetLastError());
    }
    if (!functions.setHandle(mFile, DACL_SECURITY_INFORMATION, descriptor.data())) {
        fail("cannot give the temporary file its permissions", ::GetLastError());
    }
}

void TemporaryFile::write(std::string_view bytes) {
    while (!bytes.empty()) {
        const DWORD part = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
        DWORD written = 0;
        if (!::WriteFile(mFile, bytes.data(), part, &written, nullptr)) {
            fail("cannot write the temporary file", ::GetLastError());
        }
        bytes.remove_prefix(written);
    }
}

void TemporaryFile::replaceTarget() {
    if (!::FlushFileBuffers(mFile)) {
        fail("cannot flush the temporary file to disk", ::GetLastError());
    }
    if (!::CloseHandle(std::exchange(mFile, INVALID_HANDLE_VALUE))) {
        fail("cannot close the temporary file", ::GetLastError());
    }
    const wchar_t* target = mTarget.c_str();
    // As the POSIX writer keeps the permission bits, the file keeps its attributes.
    const DWORD attributes = ::GetFileAttributesW(target);
    const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
    constexpr DWORD kKept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                            FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
    if (exists && (attributes & kKept) != 0 &&
        !::SetFileAttributesW(mPath.c_str(), attributes & kKept)) {
        fail("cannot set the attributes of the temporary file", ::GetLastError());
    }
    // ReplaceFileW keeps what the new file lacks: named streams, the creation time, the short
    // name, the object id. A target gone meanwhile is created by the move, and so is one that
    // ReplaceFileW removed before it failed to rename the new file.
    if (!exists || !::ReplaceFileW(target, mPath.c_str(), nullptr, 0, nullptr, nullptr)) {
        const DWORD error = exists ? ::GetLastError() : ERROR_FILE_NOT_FOUND;
        if (error != ERROR_FILE_NOT_FOUND && error != ERROR_UNABLE_TO_MOVE_REPLACEMENT) {
            fail("cannot replace the file", error);
        }
        if (!::MoveFileExW(mPath.c_str(), target,
                           MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            const DWORD moveError = ::GetLastError();
            // The old map is gone: the new one stays where it is, the only copy.
            mReplaced = error == ERROR_UNABLE_TO_MOVE_REPLACEMENT;
            if (mReplaced) {
                throw MapFileError("cannot save " + pathText(mTarget) + ": the old file is gone, " +
                                   "the new one is " + pathText(mPath) + ": " +
                                   systemMessage(moveError));
            }
            fail("cannot replace the file", moveError);
        }
    }
    mReplaced = true;
}

// ERROR_NO_SUCH_DEVICE, which MinGW's headers lack: a device that is not there. Wine gives it for
// a Unix socket, or a terminal it cannot open (ENXIO), a link to one included.
constexpr DWORD kNoSuchDevice = 433;

// Why a file cannot be opened, in the same words as on Linux where Windows has the same reason.
std::string openErrorText(DWORD error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return std::generic_category().message(ENOENT);
    case ERROR_ACCESS_DENIED:
        return std::generic_category().message(EACCES);
    case kNoSuchDevice:
        return "it is not a regular file";
    default:
        return systemMessage(error);
    }
}

std::string directoryText() {
    // The same words as on Linux; Windows has no text of its own for it.
    return std::generic_category().message(EISDIR);
}

} // namespace

InputFile::InputFile(const fs::path& path) {
    const auto fail = [&](const std::string& reason) {
        throw MapFileError("cannot open " + pathText(path) + " for reading: " + reason);
    };
    // A folder opens only with backup semantics, and is then refused by its attributes.
    const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        fail(openErrorText(::GetLastError()));
    }
    // A device or a pipe (NUL, \\.\pipe\...) is no disk file.
    const bool disk = ::GetFileType(file) == FILE_TYPE_DISK;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool known = disk && ::GetFileInformationByHandle(file, &info);
    const DWORD error = ::GetLastError();
    if (!known || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        ::CloseHandle(file);
        fail(!disk    ? std::string("it is not a regular file")
             : !known ? systemMessage(error)
                      : directoryText());
    }
    mHandle = reinterpret_cast<std::intptr_t>(file);
    mSize = std::uint64_t{info.nFileSizeHigh} << 32 | info.nFileSizeLow;
}

InputFile::~InputFile() {
    ::CloseHandle(reinterpret_cast<HANDLE>(mHandle));
}

std::size_t InputFile::read(char* buffer, std::size_t count, std::error_code& error) {
    DWORD got = 0;
    const DWORD part = static_cast<DWORD>(std::min<std::size_t>(count, 1u << 30));
    if (!::ReadFile(reinterpret_cast<HANDLE>(mHandle), buffer, part, &got, nullptr)) {
        error.assign(static_cast<int>(::GetLastError()), std::system_category());
        return 0;
    }
    return got;
}

void replaceFile(const fs::path& path, std::string_view bytes) {
    // Refused as an open for writing would refuse it. Windows' move would refuse a read-only
    // file itself; Wine's replaces it all the same.
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        const bool folder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        if (folder || (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
            throw MapFileError("cannot save " + pathText(path) + ": " +
                               (folder ? directoryText() : std::string("it is read-only")));
        }
    }
    TemporaryFile file(path);
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        file.copySecurity();
    }
    file.write(bytes);
    file.replaceTarget();
}

// Windows has no unnamed files: the named temporary file is the only way.
void setUnnamedTemporaryFiles(bool /*allowed*/) {}

} // namespace tilemap::detail
