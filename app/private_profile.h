// The settings-file interface: the key=value lines of a settings file (".drs")
// and the value of one key among them.
//
// A key takes its value from the first line, among the first 2000 of the
// file, whose text before the first '=' (blanks and tabs trimmed) is exactly
// the key and which has a value: the characters after that '=' up to the
// line's size-th character, size being the value buffer's, unless they are
// all blanks. Lines beginning
// with '#' are comments, and a carriage return that ends a line (files written
// on other systems) is no part of it. Section lines hold no '=' and take no
// part; the section arguments are not used, every line of the file counts.
#ifndef DROV_APP_PRIVATE_PROFILE_H
#define DROV_APP_PRIVATE_PROFILE_H

#include <string>
#include <vector>

// Reads the file once and copies its key lines into `entries`, each as it
// stands followed by a NUL, and one NUL more after the last. 1 when they all
// fit in `size` bytes; 0 when the file cannot be opened, a read of it fails
// or they do not all fit (entries then holds those read that fit, ended
// alike).
int GetPrivateProfileSection(const char* section, const char* file_name, int const& size,
                             char* entries);

// The value of one key of the file, copied NUL-terminated into `value` (size
// bytes): 1 when found; otherwise 0 and an empty value. The default text is
// not used. A file that cannot be opened gives 0 and an empty value.
int GetPrivateProfileString(const char* section, const char* key, const char* default_text,
                            char* value, int const& size, const char* file_name);

// The key lines of one file, read once by GetPrivateProfileSection: while
// the object lives, GetPrivateProfileString takes the keys of that file from
// them instead of reading the file again. The settings reader holds one per
// read, so that its 127 keys cost one pass over the file.
class PrivateProfileScan {
public:
    // A file that a living scan holds already is not read again: its key
    // lines are taken from that scan.
    explicit PrivateProfileScan(const char* file_name);
    // The key lines of `text`, the whole content of the file (past a
    // byte-order mark, as an InputFile reads it), read once elsewhere: while
    // the scan lives, the file is not read.
    PrivateProfileScan(const char* file_name, std::string const& text);
    ~PrivateProfileScan();
    PrivateProfileScan(PrivateProfileScan const&) = delete;
    PrivateProfileScan& operator=(PrivateProfileScan const&) = delete;

    // The key lines of the innermost living scan of the file, or null.
    static const char* entries_of(const char* file_name);

    // Every value that a key line of the file gives the key, in the order of
    // the lines, each as it stands after the '=' (empty when the line ends
    // there): a key given twice, or given no value, is told by them.
    std::vector<std::string> values_of(const char* key) const;

    // Why the file could not be read whole ("cannot be read: Input/output
    // error"): its key lines are then those read before the read that
    // failed, none where it could not be looked at or opened. Empty when it
    // was read, or when nothing stands at its name (no key lines).
    std::string const& unread() const { return unread_; }

private:
    std::string file_name_;
    std::string unread_;
    std::vector<char> entries_;
    PrivateProfileScan* outer_;  // the scan that was living before this one
};

#endif
