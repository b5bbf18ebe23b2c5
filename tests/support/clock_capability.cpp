// Giving up CAP_SYS_TIME, as setpriv --bounding-set=-sys_time --inh-caps=-sys_time does.
#include "clock_capability.h"

#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace testing_support {

void DropClockCapability() {
    // Fails without CAP_SETPCAP, which a user other than root lacks along with CAP_SYS_TIME itself.
    prctl(PR_CAPBSET_DROP, CAP_SYS_TIME, 0, 0, 0);
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    if (syscall(SYS_capget, &header, data) != 0) return;
    const unsigned bit = 1u << (CAP_SYS_TIME % 32);
    __user_cap_data_struct& word = data[CAP_SYS_TIME / 32];
    word.effective &= ~bit;
    word.permitted &= ~bit;
    word.inheritable &= ~bit;
    syscall(SYS_capset, &header, data);
}

}  // namespace testing_support
