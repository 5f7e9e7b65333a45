// Reads of one file made to fail or to come short, as on a failing disk or with a file cut
// while it is read. This executable's read(2) stands in front of the C library's (the layer
// reads through it; stdio's reads inside the C library cannot be reached), so only reads of
// the chosen file, told by its device and inode, are touched. One fault at a time.
#pragma once

#include <cstddef>
#include <string>

namespace test_support {

class ReadFault {
public:
    // Every read of the file fails with `error`.
    static ReadFault failing(const std::string& path, int error);
    // The file seems to end after `bytes` in all: later reads give nothing.
    static ReadFault ending_after(const std::string& path, std::size_t bytes);
    // Each read gives at most one byte, as a signal or a slow file system may; nothing is lost.
    static ReadFault trickling(const std::string& path);
    ~ReadFault();  // reads are plain again
    ReadFault(const ReadFault&) = delete;
    ReadFault& operator=(const ReadFault&) = delete;

    // Reads of the file that came through, so a test can tell its fault was reached.
    int reads() const;

private:
    ReadFault() = default;
};

}  // namespace test_support
