# Embedding of resource scripts into modules.
#
# vornel_add_resources(TARGET <target> RC <file.rc>
#                      [SEARCH_DIRS <dirs>...] [DEPENDS <targets or files>...]
#                      [CLASSES <window classes>...] [CHECK_LANGUAGES])
#
# At build time vornel_rc (platform/ui/res/tool) reads the script, reports its errors
# with file and line, finds every file it includes or names (relative to the naming
# file's folder, the script's folder, then SEARCH_DIRS, letter case ignored when the
# exact spelling is missing), and writes a C++ source added to <target>. That source
# holds the script, its includes and the named files, registers them at static
# initialisation under the module <target> ends up in (an executable or a shared
# library; a static library's resources belong to the executable or shared library
# that links it), and puts the script's first VERSIONINFO into the ELF section
# ".vornel_version". The source is remade when the script or any file it reads
# changes (depfile) and after the DEPENDS targets or files (generated pictures).
# <target> must link vafx (or, in the resources module's own tests, vafx_res).
#
# The dialog templates are checked: a control may name only a window class the layer has
# (platform/ui/res/layerclasses.h) or one of CLASSES (classes the program registers itself),
# and with CHECK_LANGUAGES (every program's script, through vornel_program) every dialog
# needs an English (1033) and an Italian (1040) template with the same control ids. A failed
# check fails the build with a message naming the dialog.

set(VORNEL_RES_PLATFORM_DIR "${CMAKE_CURRENT_LIST_DIR}/../platform" CACHE INTERNAL "")

function(vornel_add_resources)
  cmake_parse_arguments(R "CHECK_LANGUAGES" "TARGET;RC" "SEARCH_DIRS;DEPENDS;CLASSES" ${ARGN})
  if(NOT R_TARGET OR NOT R_RC)
    message(FATAL_ERROR "vornel_add_resources: TARGET and RC are required")
  endif()
  get_filename_component(_rc "${R_RC}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  get_filename_component(_rcname "${_rc}" NAME_WE)
  string(MAKE_C_IDENTIFIER "${R_TARGET}_${_rcname}" _id)
  set(_out "${CMAKE_CURRENT_BINARY_DIR}/${_id}_resources.cpp")
  set(_dep "${CMAKE_CURRENT_BINARY_DIR}/${_id}_resources.d")
  set(_search "")
  foreach(_d IN LISTS R_SEARCH_DIRS)
    get_filename_component(_a "${_d}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    list(APPEND _search --search "${_a}")
  endforeach()
  set(_checks "")
  foreach(_c IN LISTS R_CLASSES)
    list(APPEND _checks --class "${_c}")
  endforeach()
  if(R_CHECK_LANGUAGES)
    list(APPEND _checks --check-languages)
  endif()
  add_custom_command(OUTPUT "${_out}"
    COMMAND vornel_rc --script "${_rc}" --out "${_out}" --depfile "${_dep}" --id "${_id}" ${_search} ${_checks}
    DEPENDS vornel_rc "${_rc}" ${R_DEPENDS}
    DEPFILE "${_dep}"
    COMMENT "Embedding the resources of ${R_TARGET}"
    VERBATIM)
  target_sources(${R_TARGET} PRIVATE "${_out}")
  set_source_files_properties("${_out}" TARGET_DIRECTORY ${R_TARGET}
    PROPERTIES INCLUDE_DIRECTORIES "${VORNEL_RES_PLATFORM_DIR}" SKIP_PRECOMPILE_HEADERS ON)
  get_target_property(_type ${R_TARGET} TYPE)
  if(_type STREQUAL "STATIC_LIBRARY")
    # Nothing references the generated object: make the linker take it.
    target_link_options(${R_TARGET} INTERFACE "LINKER:--undefined=vornel_resources_${_id}")
  endif()
endfunction()
