#pragma once

/* Called by every replaced allocation function, C and C++ alike. Each counts only while the
   calling thread is inside an AllocationCounter::Scope. */

#ifdef __cplusplus
extern "C"
{
#endif

void tamroNoteAllocation (void);
void tamroNoteDeallocation (void);

#ifdef __cplusplus
}
#endif
