# ServiceIncludesTest.cmake run on small trees: it passes a tree whose
# services include no window, and fails, naming the window header, each way
# a service can reach one.
#   cmake -DSOURCE_DIR=<repository> -DWORK=<scratch folder> -P ServiceIncludesSelfTest.cmake
cmake_minimum_required(VERSION 3.25)
set(check "${SOURCE_DIR}/tests/scripts/ServiceIncludesTest.cmake")
file(REMOVE_RECURSE "${WORK}")

# A tree holding every service as an empty unit; put_file() adds the rest.
function(make_tree tree)
  foreach(unit app/Globals app/LanguageFile app/LanguageLoader app/StartSettings
               platform/Desktop platform/MessageBox platform/ProcessExit)
    file(WRITE "${WORK}/${tree}/${unit}.h" "#pragma once\n")
  endforeach()
endfunction()

function(put_file tree path text)
  file(WRITE "${WORK}/${tree}/${path}" "${text}")
endfunction()

function(run_check tree result output)
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${WORK}/${tree} -P ${check}
                  RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(${result} "${code}" PARENT_SCOPE)
  set(${output} "${out}${err}" PARENT_SCOPE)
endfunction()

function(expect_pass tree)
  run_check(${tree} code output)
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "${tree}: the check failed a tree without a window include:\n${output}")
  endif()
endfunction()

function(expect_failure tree window)
  run_check(${tree} code output)
  if(code EQUAL 0)
    message(FATAL_ERROR "${tree}: the check passed a service that reaches ${window}")
  endif()
  string(FIND "${output}" "reaches the window header ${window}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${tree}: the check failed without naming ${window}:\n${output}")
  endif()
endfunction()

set(main_window "#pragma once\nclass TMainWindow : public QMainWindow {\n};\n")

# The language loader includes a header that declares a window, by the
# given include line.
function(expect_loader_reaches tree include window window_text)
  make_tree(${tree})
  put_file(${tree} app/LanguageLoader.cpp "${include}\n")
  put_file(${tree} ${window} "${window_text}")
  expect_failure(${tree} ${window})
endfunction()

# Services that include headers of their own folder, of another folder and
# of the system, none of them a window; a class named like the form base
# but derived from something else.
make_tree(clean)
put_file(clean app/LanguageLoader.cpp "#include \"LanguageFile.h\"\n#include <app/Globals.h>\n#include <vector>\n#include \"util/Text.h\"\n")
put_file(clean app/Globals.h "#pragma once\n#include \"../platform/MessageBox.h\"\n")
put_file(clean util/Text.h "#pragma once\nclass TFormat : public Base {\n};\nclass TFormulas : public TFormulaBase {\n};\n")
expect_pass(clean)

# A header of the service's own folder, by its bare name.
expect_loader_reaches(same_folder "#include \"MainWindow.h\"" app/MainWindow.h "${main_window}")
# A bracketed include below the repository.
expect_loader_reaches(bracketed "#include <app/MainWindow.h>" app/MainWindow.h "${main_window}")
# A window class declared `final`.
expect_loader_reaches(final_class "#include \"app/AboutWindow.h\"" app/AboutWindow.h
                      "#pragma once\nclass TWindowAbout final : public TForm {\n};\n")

# Through a header of another folder that names the window relative to
# itself.
make_tree(through_relative)
put_file(through_relative platform/MessageBox.h "#pragma once\n#include \"Owner.h\"\n")
put_file(through_relative platform/Owner.h "#pragma once\n#include \"../app/MainWindow.h\"\n")
put_file(through_relative app/MainWindow.h "${main_window}")
expect_failure(through_relative app/MainWindow.h)

file(REMOVE_RECURSE "${WORK}")
