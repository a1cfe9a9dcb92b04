#pragma once
// The stream buffer behind a disk file the file manager hands out. Only a regular file is opened,
// and without blocking, so a FIFO or a device put in a data file's place cannot stop the game. A
// read error ends the stream as its end does, with one line naming the file; it never throws.

#include <memory>
#include <streambuf>
#include <string>

class DiskFileBuf : public std::streambuf
{
public:
    // The file's buffer; null when it is not a regular file or cannot be opened.
    static std::unique_ptr<DiskFileBuf> Open(const std::string& path);
    ~DiskFileBuf() override;
    DiskFileBuf(const DiskFileBuf&) = delete;
    DiskFileBuf& operator=(const DiskFileBuf&) = delete;

    // True once a read failed.
    bool ReadFailed() const { return failed_; }

protected:
    int_type underflow() override;
    pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode which) override;
    pos_type seekpos(pos_type pos, std::ios_base::openmode which) override;

private:
    DiskFileBuf(int fd, std::string path);

    int fd_;
    std::string path_;
    bool failed_ = false;
    char buffer_[64 * 1024];
};
