/*
 * Uses raw capget and capset to drop from the calling thread's effective set the two capabilities
 * that override file checks, and records whether the drop took effect. The destructor gives them
 * back only if they were dropped.
 */
#include "tests/support/FilePermissions.h"

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace bftest {

namespace {

// Both capability numbers are below 32, so their bits sit in the first data word.
constexpr unsigned kOverrides = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);

bool Get(__user_cap_data_struct (&data)[2])
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return syscall(SYS_capget, &header, data) == 0;
}

bool Set(__user_cap_data_struct (&data)[2])
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return syscall(SYS_capset, &header, data) == 0;
}

} // namespace

PermissionsBind::PermissionsBind()
{
    __user_cap_data_struct data[2] = {};
    if (!Get(data) || (data[0].effective & kOverrides) == 0)
        return;
    data[0].effective &= ~kOverrides;
    dropped_ = Set(data);
}

bool PermissionsBind::Binds() const
{
    __user_cap_data_struct data[2] = {};
    return Get(data) && (data[0].effective & kOverrides) == 0;
}

PermissionsBind::~PermissionsBind()
{
    __user_cap_data_struct data[2] = {};
    if (!dropped_ || !Get(data))
        return;
    // Only bits still in the permitted set are made effective again, because capset rejects
    // effective bits that are not permitted.
    data[0].effective |= kOverrides & data[0].permitted;
    Set(data);
}

} // namespace bftest
