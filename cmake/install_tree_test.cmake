# Installs the build into a scratch DESTDIR and checks the tree a package would hold: the
# programs, the data folder beside them, the desktop's files (valid for the desktop's own
# checkers), the man page, and a list of installed files that names exactly what is there.
# Usage: cmake -DTW_BUILD_DIR=<build> -DTW_WORK=<dir> -DTW_GUI=ON|OFF -P install_tree_test.cmake
file(REMOVE_RECURSE ${TW_WORK})
set(root ${TW_WORK}/root)
set(ENV{DESTDIR} ${root})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${TW_BUILD_DIR} --prefix /usr
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed:\n${out}")
endif()
set(failures)
set(expected
    bin/twinsift
    share/twinsift-pro/en.twl
    share/twinsift-pro/installed-files
    share/applications/twinsift-pro.desktop
    share/applications/twinsift-pro-catalog.desktop
    share/mime/packages/twinsift-pro.xml
    share/icons/hicolor/scalable/apps/twinsift-pro.svg
    share/icons/hicolor/scalable/mimetypes/application-x-twinsift-catalog.svg
    share/man/man1/twinsift.1
    share/man/man1/twinsift-pro.1)
if(TW_GUI)
  list(APPEND expected bin/twinsift-pro)
endif()
foreach(path IN LISTS expected)
  if(NOT EXISTS ${root}/usr/${path})
    list(APPEND failures "missing: ${path}")
  endif()
endforeach()
file(GLOB help_pages ${root}/usr/share/twinsift-pro/help/*)
if(NOT help_pages)
  list(APPEND failures "no help pages in share/twinsift-pro/help")
endif()

# The list names every installed file once, relative to the prefix, and nothing else.
file(GLOB_RECURSE present LIST_DIRECTORIES false RELATIVE ${root}/usr ${root}/usr/*)
file(STRINGS ${root}/usr/share/twinsift-pro/installed-files listed)
list(SORT present)
list(SORT listed)
if(NOT present STREQUAL listed)
  list(APPEND failures "installed-files does not match the tree:\n  listed:  ${listed}\n  present: ${present}")
endif()

foreach(entry twinsift-pro.desktop twinsift-pro-catalog.desktop)
  execute_process(COMMAND desktop-file-validate ${root}/usr/share/applications/${entry}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0 OR NOT out STREQUAL "")
    list(APPEND failures "desktop-file-validate ${entry}: ${rc} ${out}")
  endif()
endforeach()
execute_process(COMMAND xmllint --noout ${root}/usr/share/mime/packages/twinsift-pro.xml
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  list(APPEND failures "xmllint twinsift-pro.xml: ${out}")
endif()

if(failures)
  string(REPLACE ";" "\n" text "${failures}")
  message(FATAL_ERROR "${text}")
endif()
