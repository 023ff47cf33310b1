# The layers as the compiler sees them. Every header is named from the top of the tree
# ("pathfs/StrX.h"), so one include path at the top would let any file reach any other. Instead
# each library gets a folder of its own in the build tree holding a link to its source folder
# only, and that folder is the library's public include path: a source reaches a header of
# another folder only through a library it links, PUBLIC or PRIVATE as its own headers need it,
# and a header of a layer it does not link is not found. The order of the layers is checked on
# the includes themselves by scripts/layers.sh.
#
# pm_layer(<target> <path>...): <path> (a folder, or a single header standing for a layer of its
# own) reachable, as "<path>/...", to <target> and to whatever links it. An INTERFACE library
# gives its paths to its users only.
function(pm_layer target)
  set(root ${CMAKE_BINARY_DIR}/layers/${target})
  foreach(path IN LISTS ARGN)
    if(NOT EXISTS ${CMAKE_SOURCE_DIR}/${path})
      message(FATAL_ERROR "pm_layer(${target}): no ${path} in the source tree")
    endif()
    get_filename_component(parent ${root}/${path} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    if(NOT IS_SYMLINK ${root}/${path})
      file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${path} ${root}/${path} SYMBOLIC)
    endif()
  endforeach()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${root})
  else()
    target_include_directories(${target} PUBLIC ${root})
  endif()
endfunction()

# pm_core_guard(<target>...): the portable core's libraries. On Linux windows.h does not exist;
# in the Windows build it is a system header every source could reach, so the core's own sources
# find cmake/core-guard/windows.h first, which stops the compilation with the reason. (Qt is
# unreachable to them on both hosts, since no core library links it.)
function(pm_core_guard)
  if(WIN32)
    foreach(target IN LISTS ARGN)
      target_include_directories(${target} BEFORE PRIVATE ${CMAKE_SOURCE_DIR}/cmake/core-guard)
    endforeach()
  endif()
endfunction()
