#include "platform/SharedLibrary.h"

#include <dlfcn.h>

namespace platform {

TSharedLibrary::TSharedLibrary(const char* fileName)
{
    // Local binding: the library's symbols never stand in for another's.
    if (fileName && *fileName)
        handle_ = ::dlopen(fileName, RTLD_NOW | RTLD_LOCAL);
}

void* TSharedLibrary::Symbol(const char* name) const
{
    return handle_ && name ? ::dlsym(handle_, name) : nullptr;
}

} // namespace platform
