#include "rotation/idle_memory.h"

#include <malloc.h>

void ReturnFreeMemoryToSystem() {
  // Trims the top of each arena and releases free whole pages inside them:
  // a pass's list and the library's pixels leave many such pages behind.
  malloc_trim(0);
}
