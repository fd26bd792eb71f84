# Writes INPUT as a byte array to OUTPUT (run by tessary_embed_resource at build time).
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" hex_length)
math(EXPR byte_count "${hex_length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
string(REGEX REPLACE "(('[^']+',){32})" "\\1\n" bytes "${bytes}")
file(WRITE "${OUTPUT}"
  "// Generated from ${INPUT}; do not edit.\n"
  "#include <string_view>\n"
  "namespace tessary::res {\n"
  "static const char kData[] = {${bytes} 0};\n"
  "std::string_view ${SYMBOL}() { return {kData, ${byte_count}}; }\n"
  "}\n")
