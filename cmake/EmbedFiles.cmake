# Writes OUTPUT, a C++ source that holds the bytes of FILES (a ;-list) and
# the lookup res::EmbeddedIconFile(name) declared in res/embedded_icons.h.
# Run as: cmake -DOUTPUT=... -DFILES=... -P EmbedFiles.cmake
set(body "")
set(table "")
set(index 0)
foreach(path IN LISTS FILES)
  get_filename_component(name ${path} NAME)
  file(READ ${path} hex HEX)
  string(LENGTH "${hex}" hexLength)
  math(EXPR size "${hexLength} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(APPEND body "const unsigned char kFile${index}[] = {${bytes}};\n")
  string(APPEND table "    {\"${name}\", kFile${index}, ${size}},\n")
  math(EXPR index "${index} + 1")
endforeach()
file(WRITE ${OUTPUT}.tmp
"// Generated from res/icons at build time; do not edit.
#include \"res/embedded_icons.h\"

#include <cstddef>

namespace res {
namespace {
${body}
struct EmbeddedFile {
  const char* name;
  const unsigned char* bytes;
  std::size_t size;
};
const EmbeddedFile kFiles[] = {
${table}};
}  // namespace

std::string_view EmbeddedIconFile(std::string_view name) {
  for (const EmbeddedFile& file : kFiles) {
    if (name == file.name) return {reinterpret_cast<const char*>(file.bytes), file.size};
  }
  return {};
}

}  // namespace res
")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.tmp)
