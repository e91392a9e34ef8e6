/*
 * Shuffles the positions one draw at a time, storing only displaced ones, and starts afresh once
 * all are used.
 */
#include "rotation/try_order.h"

#include <cstdint>

TryOrder::TryOrder(DWORD seed, std::size_t count) : m_generator(seed), m_count(count) {}

std::size_t TryOrder::EntryAt(std::size_t position) const {
  auto found = m_swapped.find(position);
  return found == m_swapped.end() ? position : found->second;
}

std::size_t TryOrder::Next() {
  if (m_tried == m_count) {
    m_tried = 0;
    m_swapped.clear();
  }
  const std::size_t untried = m_count - m_tried;
  const std::size_t drawn =
      m_tried + static_cast<std::size_t>(static_cast<std::uint64_t>(m_generator()) % untried);
  const std::size_t chosen = EntryAt(drawn);
  // Drawing 3 first from five entries returns 3 and leaves 0 in slot 3.
  m_swapped[drawn] = EntryAt(m_tried);
  m_swapped.erase(m_tried);
  ++m_tried;
  return chosen;
}
