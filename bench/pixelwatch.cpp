// SPDX-License-Identifier: MIT
// Watches a program's windows from outside, on the X display it runs on (Qt's xcb platform, or
// Wine's X11 driver): what the user sees, not what the process says it did.
//
//   pixelwatch start TITLE... -- PROGRAM ARGS...
//     From just before the exec to the moment the last of the named top-level windows' pixels
//     took the look they keep (every pixel of each window: its map cells, pictures and label
//     text), then the process's peak resident memory, read from /proc before it is ended.
//     (the largest of the process's own, its descendants' and, under Wine, the
//     Windows process's), and that process's private dirty memory then: what it wrote of its
//     own, which no other process can share. Prints: last_pixel_us=<time>
//     peak_rss_kib=<VmHWM> private_dirty_kib=<Private_Dirty of smaps_rollup>
//
//   pixelwatch pointer TITLE X0 Y0 STEP COUNT -- PROGRAM ARGS...
//     Once the windows are still: the pointer is pressed at (X0, Y0) of the window, then moved
//     STEP pixels to the right COUNT times, each move into a new cell; for each move, the time
//     from the move to the moment the pixels at the new point changed. A move whose pixels do not
//     change within 100 ms is not counted. Prints one line: pointer_us=<t1>,<t2>,...
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/XTest.h>

#include <dirent.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

long long nowMicroseconds() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "pixelwatch: %s\n", what);
    std::exit(1);
}

// A shared-memory image the server copies a window's pixels into: one round trip, no socket copy.
class Grab {
public:
    Grab(Display* display, int width, int height)
        : mDisplay(display) {
        const int screen = DefaultScreen(display);
        mImage =
            XShmCreateImage(display, DefaultVisual(display, screen),
                            static_cast<unsigned>(DefaultDepth(display, screen)), ZPixmap, nullptr,
                            &mSegment, static_cast<unsigned>(width), static_cast<unsigned>(height));
        if (!mImage)
            fail("no shared-memory image");
        mSegment.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(mImage->bytes_per_line * height),
                                IPC_CREAT | 0600);
        mSegment.shmaddr = mImage->data = static_cast<char*>(shmat(mSegment.shmid, nullptr, 0));
        mSegment.readOnly = False;
        XShmAttach(display, &mSegment);
        XSync(display, False);
        shmctl(mSegment.shmid, IPC_RMID, nullptr);
    }
    Grab(const Grab&) = delete;
    Grab& operator=(const Grab&) = delete;
    ~Grab() {
        XShmDetach(mDisplay, &mSegment);
        XDestroyImage(mImage);
        shmdt(mSegment.shmaddr);
    }

    // False when the window went away (or is not viewable) meanwhile.
    bool take(Window window, int x, int y) {
        return XShmGetImage(mDisplay, window, mImage, x, y, AllPlanes) != 0;
    }
    const char* data() const { return mImage->data; }
    size_t size() const { return static_cast<size_t>(mImage->bytes_per_line * mImage->height); }
    int width() const { return mImage->width; }
    int height() const { return mImage->height; }

private:
    Display* mDisplay;
    XImage* mImage = nullptr;
    XShmSegmentInfo mSegment{};
};

int ignoreErrors(Display*, XErrorEvent*) {
    return 0;
}

// A viewable window named TITLE, among the root's children and theirs (a window manager's frames).
Window findWindow(Display* display, Window parent, const std::string& title, int depth) {
    Window root = 0, up = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, parent, &root, &up, &children, &count))
        return 0;
    Window found = 0;
    for (unsigned i = count; i-- > 0 && !found;) {
        XWindowAttributes attributes{};
        if (!XGetWindowAttributes(display, children[i], &attributes) ||
            attributes.map_state != IsViewable)
            continue;
        char* name = nullptr;
        if (XFetchName(display, children[i], &name) && name) {
            if (title == name)
                found = children[i];
            XFree(name);
        }
        if (!found && depth > 0)
            found = findWindow(display, children[i], title, depth - 1);
    }
    if (children)
        XFree(children);
    return found;
}

// One watched window: its last pixels and when they were first seen.
struct Watched {
    explicit Watched(std::string name)
        : title(std::move(name)) {}
    std::string title;
    Window window = 0;
    std::unique_ptr<Grab> grab;
    std::vector<char> last;
    long long since = 0;
};

pid_t startProgram(char** argv) {
    const pid_t pid = fork();
    if (pid < 0)
        fail("fork failed");
    if (pid == 0) {
        execvp(argv[0], argv);
        std::perror("pixelwatch: exec");
        _exit(127);
    }
    return pid;
}

bool exited(pid_t pid) {
    int status = 0;
    return waitpid(pid, &status, WNOHANG) == pid;
}

// The KiB figure of the line starting with field in /proc/PID/file, or -1.
long procKib(pid_t pid, const char* file, const char* field) {
    const std::string path = "/proc/" + std::to_string(pid) + "/" + file;
    std::FILE* stream = std::fopen(path.c_str(), "r");
    if (!stream)
        return -1;
    char line[256];
    long kib = -1;
    const std::size_t length = std::strlen(field);
    while (std::fgets(line, sizeof line, stream))
        if (std::strncmp(line, field, length) == 0)
            kib = std::strtol(line + length, nullptr, 10);
    std::fclose(stream);
    return kib;
}

pid_t parentOf(pid_t pid) {
    const std::string path = "/proc/" + std::to_string(pid) + "/stat";
    std::FILE* stat = std::fopen(path.c_str(), "r");
    if (!stat)
        return 0;
    char line[512] = {};
    const bool read = std::fgets(line, sizeof line, stat) != nullptr;
    std::fclose(stat);
    // pid (name) state ppid: the name may hold spaces, so the fields after its last ')'.
    const char* close = read ? std::strrchr(line, ')') : nullptr;
    char state = 0;
    int parent = 0;
    if (!close || std::sscanf(close + 1, " %c %d", &state, &parent) != 2)
        return 0;
    return parent;
}

std::string commandOf(pid_t pid) {
    const std::string path = "/proc/" + std::to_string(pid) + "/cmdline";
    std::FILE* file = std::fopen(path.c_str(), "r");
    if (!file)
        return {};
    char first[4096] = {};
    const size_t length = std::fread(first, 1, sizeof first - 1, file);
    std::fclose(file);
    return std::string(first, strnlen(first, length));
}

// The process and its descendants, and under Wine the Windows process itself, which Wine's
// server starts outside that family: any process whose command is a program given among the
// arguments (a Linux path ending in ".exe"), by the name Wine gives it.
std::vector<pid_t> programProcesses(pid_t pid, char** argv) {
    std::vector<std::string> names; // as Wine names a program given by its Linux path
    for (char** arg = argv; *arg; ++arg) {
        std::string word = *arg;
        if (word.size() > 4 && word.front() == '/' &&
            word.compare(word.size() - 4, 4, ".exe") == 0) {
            std::replace(word.begin(), word.end(), '/', '\\');
            names.push_back("Z:" + word);
        }
    }
    std::vector<pid_t> all;
    if (DIR* proc = opendir("/proc")) {
        while (const dirent* entry = readdir(proc))
            if (const int number = std::atoi(entry->d_name); number > 0)
                all.push_back(number);
        closedir(proc);
    }
    std::vector<pid_t> family{pid};
    for (bool grew = true; grew;) {
        grew = false;
        for (pid_t candidate : all) {
            if (std::find(family.begin(), family.end(), candidate) != family.end())
                continue;
            const std::string command = commandOf(candidate);
            if (std::find(family.begin(), family.end(), parentOf(candidate)) != family.end() ||
                std::find(names.begin(), names.end(), command) != names.end()) {
                family.push_back(candidate);
                grew = true;
            }
        }
    }
    return family;
}

// The peak resident memory of the largest of the processes, and its private dirty memory.
std::pair<long, long> largestMemoryKib(const std::vector<pid_t>& processes) {
    long peak = -1;
    pid_t largest = 0;
    for (pid_t process : processes)
        if (const long kib = procKib(process, "status", "VmHWM:"); kib > peak) {
            peak = kib;
            largest = process;
        }
    return {peak, largest ? procKib(largest, "smaps_rollup", "Private_Dirty:") : -1};
}

// Ends the program and, under Wine, the Windows process that the loader's process only waits for.
void endProgram(pid_t pid, const std::vector<pid_t>& processes = {}) {
    for (pid_t process : processes)
        if (process != pid)
            kill(process, SIGTERM);
    kill(pid, SIGTERM);
    for (int i = 0; i < 200; ++i) {
        if (exited(pid))
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

// Polls until every window was found and none changed for `still` microseconds; returns when the
// last of them took its final look, or -1 after `limit` microseconds or if the program ended.
long long waitUntilStill(Display* display, pid_t pid, std::vector<Watched>& windows,
                         long long start, long long still, long long limit) {
    for (;;) {
        const long long now = nowMicroseconds();
        if (now - start > limit || exited(pid))
            return -1;
        bool all = true;
        long long latest = 0;
        for (Watched& watched : windows) {
            if (!watched.window) {
                watched.window = findWindow(display, DefaultRootWindow(display), watched.title, 1);
                if (!watched.window) {
                    all = false;
                    continue;
                }
            }
            XWindowAttributes attributes{};
            if (!XGetWindowAttributes(display, watched.window, &attributes) ||
                attributes.map_state != IsViewable) {
                watched = Watched(watched.title);
                all = false;
                continue;
            }
            if (!watched.grab || watched.grab->width() != attributes.width ||
                watched.grab->height() != attributes.height)
                watched.grab = std::make_unique<Grab>(display, attributes.width, attributes.height);
            if (!watched.grab->take(watched.window, 0, 0)) {
                all = false;
                continue;
            }
            const long long seen = nowMicroseconds();
            const char* pixels = watched.grab->data();
            if (watched.last.size() != watched.grab->size() ||
                std::memcmp(watched.last.data(), pixels, watched.last.size()) != 0) {
                watched.last.assign(pixels, pixels + watched.grab->size());
                watched.since = seen;
            }
            latest = std::max(latest, watched.since);
        }
        if (all && nowMicroseconds() - latest >= still)
            return latest - start;
        // Leaves the server to the program most of the time.
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
}

} // namespace

int main(int argc, char** argv) {
    int dash = 1;
    while (dash < argc && std::strcmp(argv[dash], "--") != 0)
        ++dash;
    if (argc < 3 || dash >= argc - 1)
        fail("usage: pixelwatch start TITLE... -- PROGRAM ARGS... | pointer TITLE X0 Y0 STEP COUNT "
             "-- PROGRAM ARGS...");
    const std::string mode = argv[1];
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        fail("cannot open the display");
    int event = 0, error = 0, major = 0, minor = 0;
    Bool pixmaps = False;
    if (!XShmQueryVersion(display, &major, &minor, &pixmaps) ||
        !XTestQueryExtension(display, &event, &error, &major, &minor))
        fail("the display has no MIT-SHM or XTEST");
    XSetErrorHandler(ignoreErrors);
    // The pointer away from where windows come up, so that no button shows its hot look.
    const int screen = DefaultScreen(display);
    XTestFakeMotionEvent(display, screen, DisplayWidth(display, screen) - 1,
                         DisplayHeight(display, screen) - 1, CurrentTime);
    XSync(display, False);

    std::vector<Watched> windows;
    const bool pointer = mode == "pointer";
    if (pointer) {
        if (dash != 7)
            fail("pointer takes TITLE X0 Y0 STEP COUNT");
        windows.emplace_back(argv[2]);
    } else if (mode == "start") {
        for (int i = 2; i < dash; ++i)
            windows.emplace_back(argv[i]);
    } else {
        fail("the mode is start or pointer");
    }

    const long long start = nowMicroseconds();
    const pid_t pid = startProgram(argv + dash + 1);
    const long long shown = waitUntilStill(display, pid, windows, start, 400000, 20000000);
    if (shown < 0) {
        endProgram(pid);
        fail("the windows did not come up and stay still");
    }
    const std::vector<pid_t> processes = programProcesses(pid, argv + dash + 1);
    if (!pointer) {
        const auto [peak, dirty] = largestMemoryKib(processes);
        std::printf("last_pixel_us=%lld peak_rss_kib=%ld private_dirty_kib=%ld\n", shown, peak,
                    dirty);
        endProgram(pid, processes);
        return 0;
    }

    const Window window = windows[0].window;
    const int x0 = std::atoi(argv[3]), y0 = std::atoi(argv[4]), step = std::atoi(argv[5]);
    const int count = std::atoi(argv[6]);
    Window child = 0;
    int left = 0, top = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &left, &top, &child);
    XTestFakeMotionEvent(display, screen, left + x0, top + y0, CurrentTime);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XSync(display, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    Grab probe(display, 4, 4);
    std::vector<char> before;
    std::string times;
    for (int i = 1; i <= count; ++i) {
        const int x = x0 + i * step;
        if (!probe.take(window, x - 2, y0 - 2))
            break;
        before.assign(probe.data(), probe.data() + probe.size());
        const long long moved = nowMicroseconds();
        XTestFakeMotionEvent(display, screen, left + x, top + y0, CurrentTime);
        XFlush(display);
        long long changed = -1;
        while (nowMicroseconds() - moved < 100000) {
            if (!probe.take(window, x - 2, y0 - 2))
                break;
            if (std::memcmp(before.data(), probe.data(), before.size()) != 0) {
                changed = nowMicroseconds() - moved;
                break;
            }
        }
        if (changed >= 0) {
            if (!times.empty())
                times += ',';
            times += std::to_string(changed);
        }
        // Lets the program settle between moves, as a hand's moves are apart.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XSync(display, False);
    std::printf("pointer_us=%s\n", times.c_str());
    endProgram(pid, processes);
    return times.empty() ? 1 : 0;
}
