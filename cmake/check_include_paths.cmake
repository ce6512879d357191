# Fails when a quoted include could be found beside the including file in another folder:
# "../results/x.h", or "console/x.h" written in src/ui. The compiler looks there before the
# layer's include root, so such a path would step round the layer rules.
# Usage: cmake -DTW_SCAN_ROOT=<dir> -DTW_SCAN_FOLDERS=<a;b> [-DTW_STAMP=<file>] -P check_include_paths.cmake
set(refused)
foreach(folder IN LISTS TW_SCAN_FOLDERS)
  file(GLOB_RECURSE files ${TW_SCAN_ROOT}/${folder}/*.h ${TW_SCAN_ROOT}/${folder}/*.cpp)
  foreach(file IN LISTS files)
    get_filename_component(dir ${file} DIRECTORY)
    file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*$" "\\1" path "${line}")
      if(path MATCHES "(^|/)\\.\\.?(/|$)" OR (path MATCHES "/" AND EXISTS ${dir}/${path}))
        file(RELATIVE_PATH shown ${TW_SCAN_ROOT} ${file})
        list(APPEND refused "  ${shown}: #include \"${path}\"")
      endif()
    endforeach()
  endforeach()
endforeach()
if(refused)
  list(JOIN refused "\n" text)
  message(FATAL_ERROR "Includes must be written from the source root (\"engine/x.h\") or name "
                      "a file in the same folder:\n${text}")
endif()
if(TW_STAMP)
  file(TOUCH ${TW_STAMP})
endif()
