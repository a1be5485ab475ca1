# cmake -DOUTPUT=file.cpp -DFILES="a|b" -P EmbedWebPage.cmake: writes the definition of
# WebPageFiles() holding the files' bytes.
set(body "")
set(table "")
set(index 0)
string(REPLACE "|" ";" FILES "${FILES}")
foreach(file IN LISTS FILES)
  file(READ "${file}" hex HEX)
  string(REGEX REPLACE "(..)" "'\\\\x\\1'," bytes "${hex}")
  get_filename_component(name "${file}" NAME)
  string(APPEND body "const char kFile${index}[] = {${bytes}};\n")
  string(APPEND table "        {\"${name}\", {kFile${index}, sizeof kFile${index}}},\n")
  math(EXPR index "${index} + 1")
endforeach()
file(WRITE "${OUTPUT}.tmp" "// Generated from web/ by EmbedWebPage.cmake.
#include \"export/web/WebPageFiles.h\"

namespace {
${body}}  // namespace

const std::vector<WebPageFile>& WebPageFiles() {
    static const std::vector<WebPageFile> files = {
${table}    };
    return files;
}
")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
