# The copy of the runtime data, run twice into one folder as two builds do:
# the second copy renews the shipped files but keeps the language choice the
# program wrote in between.
#   cmake -DSOURCE_DIR=<repository> -DWORK=<scratch folder> -P CopyRuntimeDataTest.cmake
cmake_minimum_required(VERSION 3.25)
set(script "${SOURCE_DIR}/scripts/copy-runtime-data.cmake")
file(REMOVE_RECURSE "${WORK}")

function(copy_data)
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE=${SOURCE_DIR}/data -DDESTINATION=${WORK} -P ${script}
                  RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "the copy failed: ${result}")
  endif()
endfunction()

function(expect_same file expected)
  file(READ "${WORK}/${file}" actual)
  if(NOT actual STREQUAL expected)
    message(FATAL_ERROR "${file} holds:\n${actual}\nexpected:\n${expected}")
  endif()
endfunction()

copy_data()
file(READ "${SOURCE_DIR}/data/settings/TmpConfig.cfg" shipped_choice)
file(READ "${SOURCE_DIR}/data/settings/StartConfig.cfg" shipped_start)
expect_same(settings/TmpConfig.cfg "${shipped_choice}")
if(NOT EXISTS "${WORK}/dictionary/1A2B00C4.eds")
  message(FATAL_ERROR "the dictionary was not copied")
endif()

# The program writes its choice; a shipped file is damaged.
file(WRITE "${WORK}/settings/TmpConfig.cfg" "LanguagePack = \"Deutsch\";\n")
file(WRITE "${WORK}/settings/StartConfig.cfg" "damaged")
copy_data()
expect_same(settings/TmpConfig.cfg "LanguagePack = \"Deutsch\";\n")
expect_same(settings/StartConfig.cfg "${shipped_start}")

# A folder without the choice gets the shipped one.
file(REMOVE "${WORK}/settings/TmpConfig.cfg")
copy_data()
expect_same(settings/TmpConfig.cfg "${shipped_choice}")
file(REMOVE_RECURSE "${WORK}")
