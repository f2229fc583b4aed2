#pragma once

#include <string>
#include <vector>

// Counts the heap allocations and releases that a thread makes inside a Scope. Every global
// allocation function of the test binary is replaced (operator new and delete in all their
// forms, and malloc and its relatives), so nothing reaches the heap uncounted. The first few
// distinct call stacks of counted calls are kept, with a count each, for the failure message.
class AllocationCounter final
{
public:
    // Counting is on for the constructing thread while the scope lives.
    class Scope final
    {
    public:
        Scope() noexcept;
        ~Scope();

        Scope (const Scope&) = delete;
        Scope& operator= (const Scope&) = delete;
    };

    static void reset() noexcept;
    static long allocations() noexcept;
    static long deallocations() noexcept;

    // The recorded stacks, one text each; call it outside any scope.
    static std::vector<std::string> describeRecordedStacks();
};
