// A folder where no file can be made, though the files in it can be
// written: where a file replaced whole finds no room for its part file; and
// a file that cannot be opened to be read and written.
#ifndef DROV_TESTS_SUPPORT_REFUSING_FOLDER_H
#define DROV_TESTS_SUPPORT_REFUSING_FOLDER_H

#include <cerrno>
#include <filesystem>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

// Sets or clears the immutable flag of the file or folder at `path`; false
// where its file system cannot.
inline bool set_immutable(std::filesystem::path const& path, bool on)
{
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    int flags = 0;
    bool set = fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    set = set && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    if (fd >= 0)
        close(fd);
    return set;
}

// Makes the file or folder at `path` refuse this process while the object
// lives: the permissions `refusing` for a user, immutable for the superuser,
// whom permissions do not stop; `restored` afterwards. refuses() is false
// where its file system cannot make it immutable.
class Refusing {
public:
    Refusing(std::filesystem::path const& path, std::filesystem::perms refusing,
             std::filesystem::perms restored)
        : path_(path), restored_(restored)
    {
        if (geteuid() != 0) {
            std::filesystem::permissions(path, refusing);
            refuses_ = true;
        } else {
            refuses_ = set_immutable(path, true);
        }
    }
    ~Refusing()
    {
        if (geteuid() != 0)
            std::filesystem::permissions(path_, restored_);
        else if (refuses_)
            set_immutable(path_, false);
    }
    Refusing(Refusing const&) = delete;
    Refusing& operator=(Refusing const&) = delete;

    bool refuses() const { return refuses_; }

private:
    std::filesystem::path path_;
    std::filesystem::perms restored_;
    bool refuses_ = false;
};

// A folder that refuses new names: read-only (0555) for a user (EACCES),
// immutable for the superuser (EPERM).
class RefusingFolder : public Refusing {
public:
    explicit RefusingFolder(std::filesystem::path const& folder)
        : Refusing(folder, std::filesystem::perms(0555), std::filesystem::perms(0755))
    {
    }
};

// A file that refuses to be opened for reading and writing: write-only
// (0200) for a user (EACCES), immutable for the superuser (EPERM).
class RefusingFile : public Refusing {
public:
    explicit RefusingFile(std::filesystem::path const& file)
        : Refusing(file, std::filesystem::perms(0200), std::filesystem::perms(0644))
    {
    }

    // The error of an open refused.
    static int error() { return geteuid() != 0 ? EACCES : EPERM; }
};

#endif
