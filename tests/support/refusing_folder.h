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

// Makes `folder` refuse new names to this process while the object lives:
// read-only (0555) for a user (EACCES), immutable for the superuser (EPERM),
// whom permissions do not stop. refuses() is false where the folder's file
// system cannot make it immutable.
class RefusingFolder {
public:
    explicit RefusingFolder(std::filesystem::path const& folder) : folder_(folder)
    {
        if (geteuid() != 0) {
            std::filesystem::permissions(folder, std::filesystem::perms(0555));
            refuses_ = true;
        } else {
            refuses_ = set_immutable(folder, true);
        }
    }
    ~RefusingFolder()
    {
        if (geteuid() != 0)
            std::filesystem::permissions(folder_, std::filesystem::perms(0755));
        else if (refuses_)
            set_immutable(folder_, false);
    }
    RefusingFolder(RefusingFolder const&) = delete;
    RefusingFolder& operator=(RefusingFolder const&) = delete;

    bool refuses() const { return refuses_; }

private:
    std::filesystem::path folder_;
    bool refuses_ = false;
};

// Makes `file` refuse to be opened for reading and writing by this process
// while the object lives: write-only (0200) for a user (EACCES), immutable
// for the superuser (EPERM). refuses() is false where the file's file system
// cannot make it immutable.
class RefusingFile {
public:
    explicit RefusingFile(std::filesystem::path const& file) : file_(file)
    {
        if (geteuid() != 0) {
            std::filesystem::permissions(file, std::filesystem::perms(0200));
            refuses_ = true;
        } else {
            refuses_ = set_immutable(file, true);
        }
    }
    ~RefusingFile()
    {
        if (geteuid() != 0)
            std::filesystem::permissions(file_, std::filesystem::perms(0644));
        else if (refuses_)
            set_immutable(file_, false);
    }
    RefusingFile(RefusingFile const&) = delete;
    RefusingFile& operator=(RefusingFile const&) = delete;

    bool refuses() const { return refuses_; }
    // The error of an open refused.
    static int error() { return geteuid() != 0 ? EACCES : EPERM; }

private:
    std::filesystem::path file_;
    bool refuses_ = false;
};

#endif
