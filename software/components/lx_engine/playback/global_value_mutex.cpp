/*
 * Created on first call; recursive, so its holder may lock again.
 */
#include "playback/global_value_mutex.h"

std::recursive_mutex& globalValueMutex()
{
    static std::recursive_mutex mutex;
    return mutex;
}
