include(${CMAKE_CURRENT_LIST_DIR}/gunwale_layers.cmake)

# Warning flags for our own targets.
set(GUNWALE_WARNING_FLAGS -Wall -Wextra)
if(GUNWALE_WERROR)
  list(APPEND GUNWALE_WARNING_FLAGS -Werror)
endif()

function(gunwale_warnings target)
  target_compile_options(${target} PRIVATE ${GUNWALE_WARNING_FLAGS})
endfunction()

# The include tree of a source folder: a folder in the build tree that holds,
# under their names relative to src/, links to the folders its code may see
# (GUNWALE_SEES_<folder>), and nothing else. A library compiled against it
# fails on an include of any other folder. Links to folders, not to their
# files, so new headers need no configure run; a header listed on its own in
# the table gets a link of its own. A seen folder with another entry inside
# it becomes a real folder with a link per file (a new file there re-runs
# the configure step), so the inner entry is reached only when it is seen.
function(gunwale_layer_tree_dir folder out)
  string(REPLACE "/" "_" name "${folder}")
  set(${out} ${PROJECT_BINARY_DIR}/layers/${name} PARENT_SCOPE)
endfunction()

function(gunwale_has_inner_entry folder out)
  set(found FALSE)
  foreach(other IN LISTS GUNWALE_LAYER_ORDER)
    string(FIND "${other}" "${folder}/" at)
    if(at EQUAL 0)
      set(found TRUE)
    endif()
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

function(gunwale_layer_tree folder out)
  gunwale_layer_tree_dir(${folder} tree)
  if(NOT DEFINED "GUNWALE_SEES_${folder}")
    message(FATAL_ERROR "${folder} is not in the layer table (src/CMakeLists.txt)")
  endif()
  file(REMOVE_RECURSE ${tree})
  foreach(seen IN LISTS GUNWALE_SEES_${folder})
    gunwale_has_inner_entry(${seen} nested)
    if(nested)
      file(MAKE_DIRECTORY ${tree}/${seen})
      file(GLOB files CONFIGURE_DEPENDS LIST_DIRECTORIES false ${PROJECT_SOURCE_DIR}/src/${seen}/*)
      foreach(f IN LISTS files)
        get_filename_component(leaf ${f} NAME)
        file(CREATE_LINK ${f} ${tree}/${seen}/${leaf} SYMBOLIC)
      endforeach()
    else()
      get_filename_component(parent ${tree}/${seen} DIRECTORY)
      file(MAKE_DIRECTORY ${parent})
      file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${seen} ${tree}/${seen} SYMBOLIC)
    endif()
  endforeach()
  set(${out} ${tree} PARENT_SCOPE)
endfunction()

# One object library per source folder; every .cpp (and generated source) of
# the folder belongs to it. It compiles against the folder's include tree.
# Folders without sources are skipped.
set_property(GLOBAL PROPERTY GUNWALE_SUBSYSTEMS "")
function(gunwale_subsystem folder)
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp")
  if(NOT sources)
    return()
  endif()
  string(REPLACE "/" "_" name "gw_${folder}")
  add_library(${name} OBJECT ${sources} ${ARGN})
  gunwale_layer_tree(${folder} tree)
  target_include_directories(${name} PRIVATE ${tree})
  gunwale_warnings(${name})
  set_property(GLOBAL APPEND PROPERTY GUNWALE_SUBSYSTEMS ${name})
endfunction()
