// The class library's out-of-memory exception and its growable array, which
// raises it when it cannot grow.
//
// Threading: any thread; the thrown object is one shared, unchanging object.
#pragma once

#include <cstddef>
#include <new>
#include <vector>

#include "platform/afx/object.h"
#include "platform/winapi/msgbox.h"

class CMemoryException : public CObject {
  DECLARE_DYNAMIC(CMemoryException)

 public:
  // The standard error box: "Out of memory." with an OK button.
  virtual int ReportError(UINT type = MB_OK | MB_ICONEXCLAMATION, UINT messageId = 0);
  // The library's exception objects are shared: deleting one does nothing.
  void Delete() {}
};

// Throws the one CMemoryException (as a pointer, the library's way).
[[noreturn]] void AfxThrowMemoryException();

// A growable array of values, in insertion order.
template <typename TYPE, typename ARG_TYPE = const TYPE&>
class CArray : public CObject {
 public:
  // The index of the new element; throws CMemoryException* when it cannot grow.
  long long Add(ARG_TYPE element) {
    try {
      m_elements.push_back(element);
    } catch (const std::bad_alloc&) {
      AfxThrowMemoryException();
    }
    return static_cast<long long>(m_elements.size()) - 1;
  }
  long long GetSize() const { return static_cast<long long>(m_elements.size()); }
  bool IsEmpty() const { return m_elements.empty(); }
  const TYPE& GetAt(long long index) const { return m_elements.at(static_cast<std::size_t>(index)); }
  const TYPE& operator[](long long index) const { return GetAt(index); }
  // Empties the array and releases its storage.
  void RemoveAll() { std::vector<TYPE>().swap(m_elements); }

 private:
  std::vector<TYPE> m_elements;
};
