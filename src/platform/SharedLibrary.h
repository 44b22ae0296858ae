// A system library opened on first use instead of with the program: the few
// features that need a large library (the unusual picture formats, the
// error report by mail) load it, and everything it pulls in, only when they
// run. Functions are looked up by name into typed pointers.
#pragma once

namespace platform {

class TSharedLibrary {
public:
    // Opens the library by its versioned file name ("libz.so.1"), searched
    // as the system searches; a library that is missing or unreadable leaves
    // the object unloaded. The library stays open for the life of the
    // process, so every function found stays valid.
    explicit TSharedLibrary(const char* fileName);
    TSharedLibrary(const TSharedLibrary&) = delete;
    TSharedLibrary& operator=(const TSharedLibrary&) = delete;

    bool IsLoaded() const { return handle_ != nullptr; }
    // The address of the named function; null when it or the library is missing.
    void* Symbol(const char* name) const;
    // Sets fn to the named function; false (and fn null) when it is missing.
    template <typename Function>
    bool Resolve(Function*& fn, const char* name) const
    {
        fn = reinterpret_cast<Function*>(Symbol(name));
        return fn != nullptr;
    }

private:
    void* handle_ = nullptr;
};

} // namespace platform
