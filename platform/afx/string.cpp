#include "platform/afx/string.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

CString CString::Left(int count) const {
  return CString(m_text.substr(0, static_cast<size_t>(std::max(count, 0))));
}

int CString::Find(LPCSTR part, int start) const {
  if (part == nullptr || start < 0) return -1;
  const auto found = m_text.find(part, static_cast<size_t>(start));
  return found == std::string::npos ? -1 : static_cast<int>(found);
}

int CString::Replace(char from, char to) {
  const auto count = std::count(m_text.begin(), m_text.end(), from);
  std::replace(m_text.begin(), m_text.end(), from, to);
  return static_cast<int>(count);
}

void CString::Format(LPCSTR format, ...) {
  va_list args;
  va_start(args, format);
  va_list measure;
  va_copy(measure, args);
  const int length = std::vsnprintf(nullptr, 0, format, measure);
  va_end(measure);
  if (length < 0) {
    m_text.clear();
  } else {
    std::string text(static_cast<size_t>(length) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, args);
    text.resize(static_cast<size_t>(length));
    m_text = std::move(text);
  }
  va_end(args);
}
