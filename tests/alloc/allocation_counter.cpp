/*
 * Replaces the test binary's global operator new and delete forms with functions that go straight
 * to glibc's internal allocator and report each call through tamroNoteAllocation or
 * tamroNoteDeallocation. A report is counted only while the calling thread has a Scope open and is
 * not already inside the hook. Each counted call also stores its backtrace in a fixed table of up
 * to eight distinct stacks, guarded by a spin flag. describeRecordedStacks later names those
 * stacks with dladdr, demangling and an addr2line child process.
 */
#include "allocation_counter.h"
#include "allocation_hooks.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <memory>
#include <new>
#include <unistd.h>

extern "C"
{
// glibc's internal entry points, so the replacements reach the real heap without going back
// through the replaced allocation functions.
void* __libc_malloc (std::size_t);
void __libc_free (void*);
void* __libc_memalign (std::size_t, std::size_t);
}

namespace
{
// Only the first eight distinct stacks are kept, each up to 48 frames deep; calls from later new
// stacks are still counted but not recorded.
constexpr int maxStacks = 8;
constexpr int maxFrames = 48;

// Plain data only: these are touched from inside the allocator, where nothing may allocate.
thread_local int scopeDepth = 0;
thread_local bool insideHook = false;

std::atomic<long> allocationCount { 0 };
std::atomic<long> deallocationCount { 0 };

// The distinct call stacks seen, each with the number of calls made from it.
std::atomic_flag stacksBusy = ATOMIC_FLAG_INIT;
int stackCount = 0;
void* stackFrames[maxStacks][maxFrames];
int stackFrameCounts[maxStacks];
long stackCalls[maxStacks];

void recordStack() noexcept
{
    void* frames[maxFrames];
    const auto count = backtrace (frames, maxFrames);

    // The spin flag serialises threads recording at the same time, since the table below is plain
    // data.
    while (stacksBusy.test_and_set (std::memory_order_acquire)) {}

    int slot = 0;

    // Linear search for an identical stack: the same frame count and the same return addresses.
    while (slot < stackCount
           && ! (stackFrameCounts[slot] == count && std::memcmp (stackFrames[slot], frames, (size_t) count * sizeof (void*)) == 0))
        ++slot;

    // A new stack takes the next free slot with its call count starting at 0. When all eight are
    // taken, slot stays equal to stackCount and the call goes unrecorded.
    if (slot == stackCount && stackCount < maxStacks)
    {
        std::memcpy (stackFrames[slot], frames, (size_t) count * sizeof (void*));
        stackFrameCounts[slot] = count;
        stackCalls[slot] = 0;
        ++stackCount;
    }

    if (slot < stackCount)
        ++stackCalls[slot];

    stacksBusy.clear (std::memory_order_release);
}

void record (std::atomic<long>& counter) noexcept
{
    // insideHook stops recursion: if anything in recordStack allocates, that inner call returns
    // here uncounted.
    if (scopeDepth == 0 || insideHook)
        return;

    insideHook = true;
    counter.fetch_add (1, std::memory_order_relaxed);
    recordStack();
    insideHook = false;
}

// backtrace() loads its unwinder on first use, which allocates: do that before any scope.
[[maybe_unused]] const int unwinderLoaded = []
{
    void* frames[4];
    return backtrace (frames, 4);
}();

void* allocate (std::size_t size)
{
    tamroNoteAllocation();

    // A zero-byte request asks for 1 byte so every successful new gets a distinct pointer; a null
    // result throws bad_alloc, as throwing operator new must.
    if (auto* block = __libc_malloc (size == 0 ? 1 : size))
        return block;

    throw std::bad_alloc();
}

void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
    tamroNoteAllocation();

    if (auto* block = __libc_memalign (static_cast<std::size_t> (alignment), size == 0 ? 1 : size))
        return block;

    throw std::bad_alloc();
}

void release (void* block) noexcept
{
    // Releasing null is not counted.
    if (block != nullptr)
        tamroNoteDeallocation();

    __libc_free (block);
}

// JUCE's functions are hidden symbols, which backtrace_symbols cannot name: addr2line can.
std::vector<std::string> symbolise (void* const* frames, int count)
{
    std::vector<std::string> names ((size_t) count);
    std::string command = "addr2line -C -f -p -e /proc/" + std::to_string (getpid()) + "/exe";
    std::vector<int> asked;

    // Frames with an exported symbol are named through dladdr and demangled. The rest go as
    // offsets into a single addr2line command, whose output lines are read back in the same order.
    for (int i = 0; i < count; ++i)
    {
        Dl_info info {};

        if (dladdr (frames[i], &info) != 0 && info.dli_sname != nullptr)
        {
            int status = 0;
            std::unique_ptr<char, void (*) (void*)> readable (abi::__cxa_demangle (info.dli_sname, nullptr, nullptr, &status), std::free);
            // If demangling fails, the raw symbol name is used.
            names[(size_t) i] = status == 0 ? readable.get() : info.dli_sname;
        }
        else if (info.dli_fbase != nullptr)
        {
            // Return addresses point past the call; one byte back lands inside it.
            const auto offset = (std::uintptr_t) frames[i] - (std::uintptr_t) info.dli_fbase - 1;
            // Example: a return address 0x1234 bytes past the module base is asked for as 0x1233.
            command += " 0x" + [offset] { char text[32]; std::snprintf (text, sizeof (text), "%lx", (unsigned long) offset); return std::string (text); }();
            asked.push_back (i);
        }
    }

    if (! asked.empty())
    {
        if (auto* pipe = popen ((command + " 2>/dev/null").c_str(), "r"))
        {
            char line[4096];

            for (auto i : asked)
            {
                // If addr2line prints fewer lines than asked, the remaining frames keep an empty
                // name and become ? below.
                if (std::fgets (line, sizeof (line), pipe) == nullptr)
                    break;

                names[(size_t) i] = std::string (line, std::strcspn (line, "\n"));
            }

            pclose (pipe);
        }
    }

    for (auto& name : names)
        if (name.empty())
            name = "?";

    return names;
}
} // namespace

extern "C" void tamroNoteAllocation (void)   { record (allocationCount); }
extern "C" void tamroNoteDeallocation (void) { record (deallocationCount); }

// Scopes nest: counting stays on until the outermost scope on this thread ends.
AllocationCounter::Scope::Scope() noexcept  { ++scopeDepth; }
AllocationCounter::Scope::~Scope()          { --scopeDepth; }

void AllocationCounter::reset() noexcept
{
    allocationCount = 0;
    deallocationCount = 0;

    // Taking the flag keeps a recording thread from writing a slot while the table is emptied; old
    // frames are overwritten when slots are reused.
    while (stacksBusy.test_and_set (std::memory_order_acquire)) {}
    stackCount = 0;
    stacksBusy.clear (std::memory_order_release);
}

long AllocationCounter::allocations() noexcept   { return allocationCount.load(); }
long AllocationCounter::deallocations() noexcept { return deallocationCount.load(); }

std::vector<std::string> AllocationCounter::describeRecordedStacks()
{
    std::vector<std::string> result;
    for (int i = 0; i < stackCount; ++i)
    {
        std::string text = "  " + std::to_string (stackCalls[i]) + " call(s) from:\n";
        // symbolise allocates and starts a child process, which is why this must run outside any
        // scope.
        const auto names = symbolise (stackFrames[i], stackFrameCounts[i]);

        // Frames 0 and 1 are the counter itself.
        for (size_t f = 2; f < names.size(); ++f)
            text += "    " + names[f] + "\n";

        result.push_back (text);
    }

    return result;
}

// The global allocation functions of this binary.
void* operator new (std::size_t size)                                         { return allocate (size); }
void* operator new[] (std::size_t size)                                       { return allocate (size); }
void* operator new (std::size_t size, std::align_val_t a)                     { return allocateAligned (size, a); }
void* operator new[] (std::size_t size, std::align_val_t a)                   { return allocateAligned (size, a); }

void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    // The nothrow forms wrap the throwing ones and turn bad_alloc into null.
    try { return allocate (size); } catch (...) { return nullptr; }
}

void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}

void* operator new (std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept
{
    try { return allocateAligned (size, a); } catch (...) { return nullptr; }
}

void* operator new[] (std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept
{
    try { return allocateAligned (size, a); } catch (...) { return nullptr; }
}

// Every delete form, sized or aligned, goes to the same release, since glibc lets blocks from
// __libc_memalign be freed with __libc_free.
void operator delete (void* p) noexcept                                             { release (p); }
void operator delete[] (void* p) noexcept                                           { release (p); }
void operator delete (void* p, const std::nothrow_t&) noexcept                      { release (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept                    { release (p); }
void operator delete (void* p, std::size_t) noexcept                                { release (p); }
void operator delete[] (void* p, std::size_t) noexcept                              { release (p); }
void operator delete (void* p, std::align_val_t) noexcept                           { release (p); }
void operator delete[] (void* p, std::align_val_t) noexcept                         { release (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept              { release (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept            { release (p); }
void operator delete (void* p, std::align_val_t, const std::nothrow_t&) noexcept    { release (p); }
void operator delete[] (void* p, std::align_val_t, const std::nothrow_t&) noexcept  { release (p); }
