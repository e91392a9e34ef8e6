// The order in which one pass tries its entries: one MT19937 seeded once from
// the tick count, and no entry tried twice while untried ones remain.
//
// Threading: one object per pass, on the rotation worker.
#pragma once

#include <cstddef>
#include <random>
#include <unordered_map>

#include "platform/winapi/types.h"

class TryOrder {
 public:
  // `count` is the number of entries and is not 0.
  TryOrder(DWORD seed, std::size_t count);

  // The entry the next try takes. The first is the generator's first output
  // modulo the count; once every entry has been tried, a new round begins.
  std::size_t Next();

 private:
  std::size_t EntryAt(std::size_t position) const;

  std::mt19937 m_generator;
  std::size_t m_count;
  std::size_t m_tried = 0;
  // A Fisher-Yates shuffle drawn one step at a time: only the positions the
  // steps swapped are kept, so a list of a million names costs a few entries.
  std::unordered_map<std::size_t, std::size_t> m_swapped;
};
