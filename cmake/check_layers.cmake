# Run by the build (target orvane_layers): fails when a source under
# src/<component> includes a header of a component listed after it, since
# every folder shares the one include root and the compiler alone would let
# such a header through. COMPONENTS is the ordered list, comma-separated.
cmake_minimum_required(VERSION 3.25)
string(REPLACE "," ";" components "${COMPONENTS}")
set(allowed "")
set(failures "")
foreach(component IN LISTS components)
  list(APPEND allowed ${component})
  file(GLOB_RECURSE files ${SOURCE_DIR}/src/${component}/*.cpp ${SOURCE_DIR}/src/${component}/*.hpp
       ${SOURCE_DIR}/src/${component}/*.h)
  foreach(file IN LISTS files)
    file(STRINGS ${file} includes REGEX "^#include \"[a-z_]+/")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^#include \"([a-z_]+)/.*" "\\1" folder "${line}")
      if(folder IN_LIST components AND NOT folder IN_LIST allowed)
        file(RELATIVE_PATH shown ${SOURCE_DIR} ${file})
        string(APPEND failures "  ${shown}: ${line}\n")
      endif()
    endforeach()
  endforeach()
endforeach()
if(failures)
  message(FATAL_ERROR "a component may only include the ones listed before it:\n${failures}")
endif()
