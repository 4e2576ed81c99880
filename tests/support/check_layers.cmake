# The layer check, run as a test: every file under src/<folder> includes
# headers ("x/name.h") only of its own folder, of support, and of the folders
# KVL_USES_<folder> names; and KVL_USES_<folder> names only folders below it
# in KVL_SUBSYSTEMS (a library named there before it exists would silently
# not be linked). Each fault is printed with the file and the include, and
# the check then fails.
#
#   cmake -DLAYERS=FILE -DSOURCES=DIR -P check_layers.cmake
#
# LAYERS: a CMake file setting KVL_SUBSYSTEMS and KVL_USES_<folder>;
# SOURCES: the folder that holds the library folders.

cmake_minimum_required(VERSION 3.24)

if(NOT LAYERS OR NOT SOURCES)
  message(FATAL_ERROR "usage: cmake -DLAYERS=FILE -DSOURCES=DIR -P check_layers.cmake")
endif()
include(${LAYERS})

set(faults 0)
set(below "")
foreach(sub IN LISTS KVL_SUBSYSTEMS)
  foreach(used IN LISTS KVL_USES_${sub})
    if(NOT used IN_LIST below)
      message(NOTICE "KVL_USES_${sub} names ${used}, which is not below ${sub} in KVL_SUBSYSTEMS")
      math(EXPR faults "${faults} + 1")
    endif()
  endforeach()
  list(APPEND below ${sub})
endforeach()

set(checked 0)
foreach(sub IN LISTS KVL_SUBSYSTEMS)
  set(allowed ${sub} support ${KVL_USES_${sub}})
  list(REMOVE_DUPLICATES allowed)
  string(REPLACE ";" ", " allowedText "${allowed}")
  file(GLOB_RECURSE files LIST_DIRECTORIES false ${SOURCES}/${sub}/*)
  list(SORT files)
  foreach(file IN LISTS files)
    math(EXPR checked "${checked} + 1")
    file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"/]+/")
    foreach(include IN LISTS includes)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"/]+)/.*" "\\1" folder "${include}")
      if(NOT folder IN_LIST allowed)
        file(RELATIVE_PATH shown ${SOURCES}/.. ${file})
        string(STRIP "${include}" include)
        message(NOTICE "${shown}: ${include}: ${sub} includes only ${allowedText}")
        math(EXPR faults "${faults} + 1")
      endif()
    endforeach()
  endforeach()
endforeach()

if(checked EQUAL 0)
  message(FATAL_ERROR "no files found in the folders of ${SOURCES}")
endif()
if(faults GREATER 0)
  message(FATAL_ERROR "${faults} faults of the layers in ${checked} files")
endif()
message(STATUS "${checked} files include only the libraries below theirs")
