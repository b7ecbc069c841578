// A folder where no file can be made, though the files in it can be
// written: where a file replaced whole finds no room for its part file.
#ifndef DROV_TESTS_SUPPORT_REFUSING_FOLDER_H
#define DROV_TESTS_SUPPORT_REFUSING_FOLDER_H

#include <filesystem>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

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
            refuses_ = set_immutable(true);
        }
    }
    ~RefusingFolder()
    {
        if (geteuid() != 0)
            std::filesystem::permissions(folder_, std::filesystem::perms(0755));
        else if (refuses_)
            set_immutable(false);
    }
    RefusingFolder(RefusingFolder const&) = delete;
    RefusingFolder& operator=(RefusingFolder const&) = delete;

    bool refuses() const { return refuses_; }

private:
    std::filesystem::path folder_;
    bool refuses_ = false;

    bool set_immutable(bool on) const
    {
        const int fd = open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        int flags = 0;
        bool set = fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        set = set && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        if (fd >= 0)
            close(fd);
        return set;
    }
};

#endif
