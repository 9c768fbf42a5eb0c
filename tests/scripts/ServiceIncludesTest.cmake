# The services every window uses (language files and their loader, the
# globals, message boxes, the process's ends, desktop services) sit below the
# windows: neither they nor any header they include, directly or through
# other headers, declares a window. A service that reached up to a window
# would close an include circle through every window that uses it.
#   cmake -DSOURCE_DIR=<repository> -P ServiceIncludesTest.cmake
cmake_minimum_required(VERSION 3.25)
set(services
    app/Globals app/LanguageFile app/LanguageLoader app/StartSettings
    platform/Desktop platform/MessageBox platform/ProcessExit)

# The project's headers that a file includes, found as the compiler finds
# them: a quoted name beside the including file first, then below the
# repository (the one include folder); a bracketed name below the repository
# only. Each as a path relative to the repository.
function(project_includes file result)
  file(STRINGS "${SOURCE_DIR}/${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
  get_filename_component(folder "${SOURCE_DIR}/${file}" DIRECTORY)
  set(found)
  foreach(line IN LISTS lines)
    if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\"")
      set(candidates "${folder}/${CMAKE_MATCH_1}" "${SOURCE_DIR}/${CMAKE_MATCH_1}")
    elseif(line MATCHES "^[ \t]*#[ \t]*include[ \t]*<([^>]+)>")
      set(candidates "${SOURCE_DIR}/${CMAKE_MATCH_1}")
    else()
      continue()
    endif()
    foreach(candidate IN LISTS candidates)
      if(EXISTS "${candidate}" AND NOT IS_DIRECTORY "${candidate}")
        cmake_path(NORMAL_PATH candidate)
        cmake_path(RELATIVE_PATH candidate BASE_DIRECTORY "${SOURCE_DIR}")
        list(APPEND found "${candidate}")
        break()
      endif()
    endforeach()
  endforeach()
  set(${result} "${found}" PARENT_SCOPE)
endfunction()

# A window class: a class derived from the form base or the main window's
# base, `final` or not.
function(declares_window header result)
  set(name "[A-Za-z_][A-Za-z0-9_]*")
  file(STRINGS "${SOURCE_DIR}/${header}" classes
       REGEX "class[ \t]+${name}([ \t]+final)?[ \t]*:[ \t]*public[ \t]+(TForm|QMainWindow)([^A-Za-z0-9_]|$)")
  if(classes)
    set(${result} TRUE PARENT_SCOPE)
  else()
    set(${result} FALSE PARENT_SCOPE)
  endif()
endfunction()

set(failures)
foreach(service IN LISTS services)
  set(queue)
  foreach(ext h cpp)
    if(EXISTS "${SOURCE_DIR}/${service}.${ext}")
      list(APPEND queue "${service}.${ext}")
    endif()
  endforeach()
  if(NOT queue)
    message(FATAL_ERROR "${service}: no such unit")
  endif()
  set(seen ${queue})
  while(queue)
    list(POP_FRONT queue file)
    project_includes("${file}" headers)
    foreach(header IN LISTS headers)
      if(header IN_LIST seen)
        continue()
      endif()
      list(APPEND seen "${header}")
      declares_window("${header}" window)
      if(window)
        list(APPEND failures "${service} reaches the window header ${header} (through ${file})")
      else()
        list(APPEND queue "${header}")
      endif()
    endforeach()
  endwhile()
endforeach()

if(failures)
  list(JOIN failures "\n" text)
  message(FATAL_ERROR "${text}")
endif()
