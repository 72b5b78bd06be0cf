# cmake -DOUTPUT=file.cpp -DPAGE_DIR=dir -P embed_page.cmake: the files of
# the page's folder as the C++ source of psui::browser::FindPageAsset.
file(GLOB INPUTS "${PAGE_DIR}/*")
list(SORT INPUTS)
set(decls "")
set(table "")
set(n 0)
foreach(input IN LISTS INPUTS)
  file(READ "${input}" hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
  get_filename_component(name "${input}" NAME)
  string(APPEND decls "const char kAsset${n}[] = {${bytes} 0};\n")
  string(APPEND table "    {\"${name}\", {kAsset${n}, sizeof kAsset${n} - 1}},\n")
  math(EXPR n "${n} + 1")
endforeach()
file(WRITE "${OUTPUT}.tmp" "// Generated from browser/page/ by browser/embed_page.cmake.
#include \"browser/page_assets.h\"

namespace psui::browser {
namespace {
${decls}
const PageAsset kAssets[] = {
${table}};
}  // namespace

const PageAsset* FindPageAsset(std::string_view name) {
    for (const PageAsset& a : kAssets)
        if (a.name == name) return &a;
    return nullptr;
}

}  // namespace psui::browser
")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
