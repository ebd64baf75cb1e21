/*
 * Asks glibc to give back all the free heap memory it can.
 */
#include "core/common/freedmemory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace tovana {

void returnFreedMemory()
{
#if defined(__GLIBC__)
    ::malloc_trim(0);
#endif
}

} // namespace tovana
