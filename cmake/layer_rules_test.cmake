# Proves that the layer rules hold at build time: each case compiles a one-line file against
# a layer's include root (or runs the include-path check on a tiny tree) and expects it to
# be refused for the right reason, next to a case the rules allow, so a broken root or a
# missing compiler cannot pass for a refusal.
# Usage: cmake -DTW_CXX=<c++> -DTW_INCLUDE_ROOTS=<dir> -DTW_SOURCE_DIR=<dir> -DTW_WORK=<dir> -P layer_rules_test.cmake
file(REMOVE_RECURSE ${TW_WORK})
file(MAKE_DIRECTORY ${TW_WORK})
set(failures)

# expect_compile(<name> <layer> <header> ok|refused)
function(expect_compile name layer header expected)
  set(source ${TW_WORK}/${name}.cpp)
  file(WRITE ${source} "#include \"${header}\"\n")
  execute_process(COMMAND ${TW_CXX} -std=c++20 -fsyntax-only -I${TW_INCLUDE_ROOTS}/${layer} ${source}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(expected STREQUAL "ok" AND NOT rc EQUAL 0)
    set(failure "${name}: ${layer} could not include ${header}:\n${out}")
  elseif(expected STREQUAL "refused" AND rc EQUAL 0)
    set(failure "${name}: ${layer} was allowed to include ${header}")
  elseif(expected STREQUAL "refused" AND NOT out MATCHES "${header}: No such file")
    set(failure "${name}: ${layer} including ${header} failed for another reason:\n${out}")
  else()
    return()
  endif()
  set(failures ${failures} "${failure}" PARENT_SCOPE)
endfunction()

expect_compile(own_layer engine engine/result_manager.h ok)
expect_compile(layer_below engine catalogue/tw_catfile.h ok)
expect_compile(upward engine results/result_list.h refused)
expect_compile(two_up catalogue ui/form1.h refused)
expect_compile(window_model ui ui/controls.h ok)
expect_compile(shell_from_model ui shell/file_type_registration.h ok)
expect_compile(model_from_shell shell ui/form1.h refused)
expect_compile(console_from_model ui console/console_main_loop.h refused)
expect_compile(console_from_console console console/console_main_loop.h ok)
expect_compile(qt_from_console console qt/main_window.h refused)
expect_compile(script_from_console console script/tw_script_host.h refused)
expect_compile(messages_from_catalogue catalogue messages/messages.h refused)
expect_compile(results_from_shell shell results/result_list.h refused)

# expect_paths(<name> <file below src> <include> ok|refused)
function(expect_paths name file include expected)
  set(tree ${TW_WORK}/${name})
  file(WRITE ${tree}/src/${file} "#include \"${include}\"\n")
  file(WRITE ${tree}/src/results/result_list.h "")
  file(WRITE ${tree}/src/console/console_main_loop.h "")
  file(WRITE ${tree}/src/ui/form1.h "")
  execute_process(COMMAND ${CMAKE_COMMAND} -DTW_SCAN_ROOT=${tree} -DTW_SCAN_FOLDERS=src
                          -P ${TW_SOURCE_DIR}/cmake/check_include_paths.cmake
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(expected STREQUAL "ok" AND NOT rc EQUAL 0)
    set(failures ${failures} "${name}: the path check refused ${include} in ${file}:\n${out}" PARENT_SCOPE)
  elseif(expected STREQUAL "refused" AND NOT out MATCHES "${file}: #include")
    set(failures ${failures} "${name}: the path check let ${include} pass in ${file}:\n${out}" PARENT_SCOPE)
  endif()
endfunction()

expect_paths(from_root engine/x.cpp results/result_list.h ok)
expect_paths(same_folder ui/x.cpp form1.h ok)
expect_paths(parent_folder engine/x.cpp ../results/result_list.h refused)

if(failures)
  list(JOIN failures "\n" text)
  message(FATAL_ERROR "${text}")
endif()
