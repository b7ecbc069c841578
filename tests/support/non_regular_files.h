// Paths that name something other than a regular file, for the tests of the
// inputs refused as such: a folder, a FIFO without a writer (an open for
// reading would block), a socket, and a link to /dev/zero (a character device
// that reads without end). The tests hold an AlarmGuard while they run the
// code, so that a fault that opens one of them ends the test program instead
// of hanging it.
#ifndef DROV_TESTS_SUPPORT_NON_REGULAR_FILES_H
#define DROV_TESTS_SUPPORT_NON_REGULAR_FILES_H

#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

struct NonRegularFile {
    const char* kind;  // what the program says the path is, after "is "
    bool (*make)(std::filesystem::path const& path);
};

inline bool make_folder(std::filesystem::path const& path)
{
    std::error_code error;
    return std::filesystem::create_directory(path, error);
}

inline bool make_fifo(std::filesystem::path const& path)
{
    return mkfifo(path.c_str(), 0644) == 0;
}

// A socket bound at the path; it stays there when the socket is closed.
inline bool make_socket(std::filesystem::path const& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.string().size() >= sizeof address.sun_path)
        return false;
    std::strcpy(address.sun_path, path.c_str());
    int socket_id = socket(AF_UNIX, SOCK_STREAM, 0);
    bool bound = socket_id >= 0
                 && bind(socket_id, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    if (socket_id >= 0)
        close(socket_id);
    return bound;
}

inline bool make_link_to_zero(std::filesystem::path const& path)
{
    std::error_code error;
    std::filesystem::create_symlink("/dev/zero", path, error);
    return !error && std::filesystem::is_character_file(path, error);
}

inline const NonRegularFile NON_REGULAR_FILES[] = {
    {"a folder, not a file", make_folder},
    {"a FIFO, not a regular file", make_fifo},
    {"a socket, not a regular file", make_socket},
    {"a character device, not a regular file", make_link_to_zero},
};

// Ends the test program with SIGALRM when it is still alive after `seconds`.
class AlarmGuard {
public:
    explicit AlarmGuard(unsigned seconds) { alarm(seconds); }
    ~AlarmGuard() { alarm(0); }
    AlarmGuard(AlarmGuard const&) = delete;
    AlarmGuard& operator=(AlarmGuard const&) = delete;
};

#endif
