#include "services/files/qwManagedStream.h"

#include <istream>

qwManagedStream::qwManagedStream(std::unique_ptr<std::istream> stream) : stream_(std::move(stream)) {}

qwManagedStream::qwManagedStream(qwManagedStream&& other) noexcept = default;

qwManagedStream& qwManagedStream::operator=(qwManagedStream&& other) noexcept = default;

qwManagedStream::~qwManagedStream() = default;

std::istream& qwManagedStream::GetStream()
{
    // Without a buffer the stream is bad from the start, and clearing it cannot make it good.
    static std::istream empty(nullptr);
    return stream_ ? *stream_ : empty;
}
