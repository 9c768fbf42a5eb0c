# Copies the runtime data (SOURCE, the data/ folder) beside the executable
# (DESTINATION). What the program itself writes at run time is copied only
# when it is not there yet, so a rebuild keeps the user's choices.
#   cmake -DSOURCE=<data> -DDESTINATION=<build> -P copy-runtime-data.cmake
cmake_minimum_required(VERSION 3.25)
if(NOT SOURCE OR NOT DESTINATION)
  message(FATAL_ERROR "SOURCE and DESTINATION are required")
endif()

# Written by the program: the interface language in use.
set(written_at_run_time settings/TmpConfig.cfg)

file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${SOURCE}" "${SOURCE}/*")
foreach(file IN LISTS files)
  set(target "${DESTINATION}/${file}")
  if(file IN_LIST written_at_run_time AND EXISTS "${target}")
    continue()
  endif()
  get_filename_component(folder "${target}" DIRECTORY)
  file(MAKE_DIRECTORY "${folder}")
  file(COPY_FILE "${SOURCE}/${file}" "${target}" ONLY_IF_DIFFERENT)
endforeach()
