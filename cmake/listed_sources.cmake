# repoll_require_listed(<folder> <source>...): every .cpp file below <folder>
# is among the sources given, both taken from the current source directory
# unless absolute; the first that is not stops the configuration, named from
# the project's root. The build's lists name their sources one by one; this
# only sees to it that none is forgotten.
function(repoll_require_listed folder)
  file(GLOB_RECURSE on_disk CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
  set(listed)
  foreach(source ${ARGN})
    get_filename_component(full ${source} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    list(APPEND listed ${full})
  endforeach()
  foreach(found ${on_disk})
    get_filename_component(source ${found} ABSOLUTE)
    if(NOT source IN_LIST listed)
      file(RELATIVE_PATH named ${PROJECT_SOURCE_DIR} ${source})
      message(FATAL_ERROR " ${named} is in no source list: name it in the list of its folder.")
    endif()
  endforeach()
endfunction()
