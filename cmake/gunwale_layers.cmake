# The layer table: which source folders a folder may include. Used by the
# configure step (each library's include tree) and by check_layering.cmake
# (every #include of src/), so both read the same table.
#
# Input, set by src/CMakeLists.txt or a test's table file:
#   GUNWALE_FOLDERS       folders of gunwale_core in layer order, lowest first
#   GUNWALE_TOOL_FOLDERS  folders outside gunwale_core (tools and tests), above
#                         all of GUNWALE_FOLDERS, in the same order
#   GUNWALE_USES_<folder> optional: the only folders <folder> may include
#                         besides itself
# A folder may include itself and every folder before it in that order, or,
# with GUNWALE_USES_<folder>, the folders named there, which must come before
# it. An entry may also be a single header (an umbrella header that gathers a
# layer from outside its folder); it is placed in the order like a folder. An
# entry may lie inside another one's path: it is a layer of its own, and the
# outer entry's files do not see it unless the order allows.
#
# Output of gunwale_resolve_layers():
#   GUNWALE_LAYER_ORDER           GUNWALE_FOLDERS then GUNWALE_TOOL_FOLDERS
#   GUNWALE_MAY_INCLUDE_<folder>  the folders its files may include, itself first
#   GUNWALE_SEES_<folder>         those and everything they may include in turn:
#                                 what its compiler must find
#   GUNWALE_LAYER_ERRORS          one text per mistake in the table; empty when
#                                 the table is sound
macro(gunwale_resolve_layers)
  set(GUNWALE_LAYER_ORDER ${GUNWALE_FOLDERS} ${GUNWALE_TOOL_FOLDERS})
  set(GUNWALE_LAYER_ERRORS "")
  set(_gw_below "")
  foreach(_gw_folder IN LISTS GUNWALE_LAYER_ORDER)
    if(_gw_folder IN_LIST _gw_below)
      list(APPEND GUNWALE_LAYER_ERRORS "${_gw_folder} is listed twice")
      continue()
    endif()
    if(DEFINED "GUNWALE_USES_${_gw_folder}")
      set(_gw_uses ${GUNWALE_USES_${_gw_folder}})
      foreach(_gw_used IN LISTS _gw_uses)
        if(NOT _gw_used IN_LIST _gw_below)
          if(_gw_used IN_LIST GUNWALE_LAYER_ORDER)
            list(APPEND GUNWALE_LAYER_ERRORS "${_gw_folder} uses ${_gw_used}, which is not below it")
          else()
            list(APPEND GUNWALE_LAYER_ERRORS "${_gw_folder} uses ${_gw_used}, which is not in the table")
          endif()
          list(REMOVE_ITEM _gw_uses ${_gw_used})
        endif()
      endforeach()
    else()
      set(_gw_uses ${_gw_below})
    endif()
    set("GUNWALE_MAY_INCLUDE_${_gw_folder}" ${_gw_folder} ${_gw_uses})

    set(_gw_sees ${_gw_folder})
    foreach(_gw_used IN LISTS _gw_uses)
      list(APPEND _gw_sees ${GUNWALE_SEES_${_gw_used}})
    endforeach()
    list(REMOVE_DUPLICATES _gw_sees)
    set("GUNWALE_SEES_${_gw_folder}" ${_gw_sees})

    list(APPEND _gw_below ${_gw_folder})
  endforeach()
  unset(_gw_below)
  unset(_gw_folder)
  unset(_gw_uses)
  unset(_gw_used)
  unset(_gw_sees)
endmacro()
