#pragma once
// Makes the nth write of the safe file replacement fail (1 = the next write) for the life of the
// object. Failure tests use it instead of file permissions, which root ignores.

#include "services/base/SafeFile.h"

namespace bftest {

class ScopedWriteFailure
{
public:
    explicit ScopedWriteFailure(int nth) { qw::FailSafeFileWrite(nth); }
    ~ScopedWriteFailure() { qw::FailSafeFileWrite(0); }
    ScopedWriteFailure(const ScopedWriteFailure&) = delete;
    ScopedWriteFailure& operator=(const ScopedWriteFailure&) = delete;
};

} // namespace bftest
