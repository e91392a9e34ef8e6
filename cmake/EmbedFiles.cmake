# Embeds files in the program as byte arrays, written at configure time.
#
# brelo_embed_files(OUTPUT <header> NAMESPACE <ns> FILES <file>...)
# writes <header> with `<ns>::kImages`, an array of std::string_view over the
# files' bytes, in the order given. Changing a file reconfigures.
function(brelo_embed_files)
  cmake_parse_arguments(EMBED "" "OUTPUT;NAMESPACE" "FILES" ${ARGN})
  set(body "// Generated from ${EMBED_FILES}; do not edit.\n#pragma once\n\n#include <string_view>\n\nnamespace ${EMBED_NAMESPACE} {\n")
  set(views "")
  set(index 0)
  foreach(file IN LISTS EMBED_FILES)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
    file(READ ${file} hex HEX)
    file(SIZE ${file} size)
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "\\\\x\\1" escaped "${hex}")
    string(APPEND body "inline constexpr char kData${index}[] = \"${escaped}\";\n")
    string(APPEND views "    std::string_view(kData${index}, ${size}),\n")
    math(EXPR index "${index} + 1")
  endforeach()
  string(APPEND body "inline constexpr std::string_view kImages[] = {\n${views}};\n}  // namespace ${EMBED_NAMESPACE}\n")
  file(CONFIGURE OUTPUT ${EMBED_OUTPUT} CONTENT "${body}" @ONLY)
endfunction()
