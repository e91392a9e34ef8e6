// Gives the memory a pass used back to the system, so the worker's wait
// between passes costs little.
//
// Threading: rotation worker only.
#pragma once

// Returns the allocator's free memory (of every thread's arena) to the system.
void ReturnFreeMemoryToSystem();
