# Writes OUTPUT, a C++ fragment holding the files of INPUTS (a list, in
# order) joined as one byte array, kRuntimeBytes. Read as hexadecimal so
# that no character of the text means anything to CMake.
set(body "")
foreach(input IN LISTS INPUTS)
  file(READ "${input}" hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," hex "${hex}")
  string(APPEND body "${hex}\n")
endforeach()
file(WRITE "${OUTPUT}.tmp" "const unsigned char kRuntimeBytes[] = {\n${body}};\n")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
