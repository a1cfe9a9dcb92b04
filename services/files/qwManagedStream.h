#pragma once
// The input stream the file manager hands out: it owns whatever it reads from (a packed member's
// bytes or a disk file). A managed stream that owns nothing answers with a shared stream on which
// every read fails, so callers test the stream, never the manager.

#include <iosfwd>
#include <memory>

class qwManagedStream
{
public:
    qwManagedStream() = default;
    explicit qwManagedStream(std::unique_ptr<std::istream> stream);
    qwManagedStream(qwManagedStream&& other) noexcept;
    qwManagedStream& operator=(qwManagedStream&& other) noexcept;
    virtual ~qwManagedStream();

    std::istream& GetStream();
    bool OwnsStream() const { return stream_ != nullptr; }

private:
    std::unique_ptr<std::istream> stream_;
};
