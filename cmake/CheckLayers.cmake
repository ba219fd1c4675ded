# Checks that the sources of one library include only the folders it may use:
# its own and those of the libraries below it. Run by the build before the
# library is compiled (cmake -P), with LIST_FILE setting TARGET_NAME, FOLDERS
# and SOURCES, ROOT the source tree and STAMP the file written when all is well.
#
# A folder of the project is platform, speech, widgets, formats, updater, or one level under
# client/ or tools/; an include of a header in any other place (Qt's, the system's) is not
# looked at.

cmake_minimum_required(VERSION 3.25)
include(${LIST_FILE})

set(found_faults "")
foreach(source IN LISTS SOURCES)
  file(STRINGS ${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS includes)
    if(NOT line MATCHES "\"(((client|tools)/[^/\"]+)|platform|speech|widgets|formats|updater)/[^\"]+\"")
      continue()
    endif()
    set(folder ${CMAKE_MATCH_1})
    if(NOT folder IN_LIST FOLDERS)
      file(RELATIVE_PATH shown ${ROOT} ${source})
      string(STRIP "${line}" line)
      string(APPEND found_faults "\n  ${shown}: ${line} (${folder} is not below ${TARGET_NAME})")
    endif()
  endforeach()
endforeach()

if(found_faults)
  message(FATAL_ERROR "${TARGET_NAME} may include only ${FOLDERS}:${found_faults}")
endif()
if(STAMP)
  file(WRITE ${STAMP} "")
endif()
