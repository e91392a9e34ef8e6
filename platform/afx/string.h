// CString: the class library's 8-bit text.
//
// Threading: a value type; no sharing between threads.
#pragma once

#include <string>

#include "platform/winapi/types.h"

class CString {
 public:
  CString() = default;
  CString(LPCSTR text) : m_text(text != nullptr ? text : "") {}  // NOLINT: implicit as in the library
  CString(std::string text) : m_text(std::move(text)) {}          // NOLINT

  operator LPCSTR() const { return m_text.c_str(); }  // NOLINT
  LPCSTR GetString() const { return m_text.c_str(); }
  const std::string& Str() const { return m_text; }

  int GetLength() const { return static_cast<int>(m_text.size()); }
  BOOL IsEmpty() const { return m_text.empty() ? TRUE : FALSE; }
  void Empty() { m_text.clear(); }
  CString Left(int count) const;
  int Find(LPCSTR part, int start = 0) const;
  int Replace(char from, char to);

  // printf-style formatting into this text.
  void Format(LPCSTR format, ...) __attribute__((format(printf, 2, 3)));

  CString& operator+=(const CString& more) {
    m_text += more.m_text;
    return *this;
  }
  friend CString operator+(const CString& a, const CString& b) { return CString(a.m_text + b.m_text); }
  friend CString operator+(const CString& a, LPCSTR b) { return a + CString(b); }
  friend CString operator+(LPCSTR a, const CString& b) { return CString(a) + b; }
  friend bool operator==(const CString& a, const CString& b) { return a.m_text == b.m_text; }
  friend bool operator==(const CString& a, LPCSTR b) { return a.m_text == (b != nullptr ? b : ""); }

 private:
  std::string m_text;
};
