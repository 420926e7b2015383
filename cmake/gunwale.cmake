# Warning flags for our own targets.
set(GUNWALE_WARNING_FLAGS -Wall -Wextra)
if(GUNWALE_WERROR)
  list(APPEND GUNWALE_WARNING_FLAGS -Werror)
endif()

function(gunwale_warnings target)
  target_compile_options(${target} PRIVATE ${GUNWALE_WARNING_FLAGS})
endfunction()

# One object library per source folder; every .cpp (and generated source) of
# the folder belongs to it. Folders without sources are skipped.
set_property(GLOBAL PROPERTY GUNWALE_SUBSYSTEMS "")
function(gunwale_subsystem folder)
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp")
  if(NOT sources)
    return()
  endif()
  string(REPLACE "/" "_" name "gw_${folder}")
  add_library(${name} OBJECT ${sources} ${ARGN})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src ${PROJECT_BINARY_DIR}/src)
  gunwale_warnings(${name})
  set_property(GLOBAL APPEND PROPERTY GUNWALE_SUBSYSTEMS ${name})
endfunction()
