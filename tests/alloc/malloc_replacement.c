/* Replaces the C allocation functions for the whole process, so that memory JUCE takes with
   malloc, calloc or realloc (its HeapBlock, and so every juce::Array) is counted as well as what
   operator new takes. Everything is forwarded to glibc's own allocator. */

#include <errno.h>
#include <stddef.h>

#include "allocation_hooks.h"

extern void* __libc_malloc (size_t);
extern void* __libc_calloc (size_t, size_t);
extern void* __libc_realloc (void*, size_t);
extern void  __libc_free (void*);
extern void* __libc_memalign (size_t, size_t);
extern void* __libc_valloc (size_t);
extern void* __libc_pvalloc (size_t);

void* malloc (size_t size)
{
    tamroNoteAllocation();
    return __libc_malloc (size);
}

void* calloc (size_t count, size_t size)
{
    tamroNoteAllocation();
    return __libc_calloc (count, size);
}

void* realloc (void* block, size_t size)
{
    tamroNoteAllocation();
    return __libc_realloc (block, size);
}

void free (void* block)
{
    if (block != NULL)
        tamroNoteDeallocation();

    __libc_free (block);
}

void* memalign (size_t alignment, size_t size)
{
    tamroNoteAllocation();
    return __libc_memalign (alignment, size);
}

void* aligned_alloc (size_t alignment, size_t size)
{
    tamroNoteAllocation();
    return __libc_memalign (alignment, size);
}

int posix_memalign (void** result, size_t alignment, size_t size)
{
    void* block;

    if (alignment % sizeof (void*) != 0 || (alignment & (alignment - 1)) != 0)
        return EINVAL;

    tamroNoteAllocation();
    block = __libc_memalign (alignment, size);

    if (block == NULL)
        return ENOMEM;

    *result = block;
    return 0;
}

void* valloc (size_t size)
{
    tamroNoteAllocation();
    return __libc_valloc (size);
}

void* pvalloc (size_t size)
{
    tamroNoteAllocation();
    return __libc_pvalloc (size);
}
