#include "os/thread.h"

#include <sys/syscall.h>
#include <unistd.h>

uint32_t currentThreadId()
{
    thread_local const uint32_t id = static_cast<uint32_t>(::syscall(SYS_gettid));
    return id;
}
