# A program of the set (or a library with its own resources) in one call.
#
# vornel_program(<name>
#     [SHARED]                      a shared library (such as an FTP library) instead of an executable
#     [LIBRARY <lib>]               put SOURCES into the static library <lib> (tests link it); the
#                                   binary takes all of it, so nothing needs referencing from main
#     [SOURCES <files>...]          the program's code (without MAIN); by default every .cpp
#                                   and .h file of the calling folder but MAIN
#     [MAIN <file>]                 an executable's main.cpp (one line: return AfxWinMain(argc, argv);)
#     [LINK <targets>...]           what the code links (default: vornel_common vafx)
#     [OWN <file stems>...]         classes of common/ the program has its own variant of (same
#                                   name, in its own folder): it links common/ without them
#     [PCH <header>]                the precompiled header of the code
#     RC <script>                   the resource script; its folder holds the program's resource.h
#     [RC_SEARCH_DIRS <dirs>...]    folders where files the script names are also looked for
#     [RC_DEPENDS <targets>...]     targets that make those files (generated pictures)
#     [RC_CLASSES <classes>...]     window classes the program registers itself (its templates
#                                   may name them besides the layer's own)
#     [DESTINATION <folder>]        its folder inside the set's folder: <name> by default, "." for
#                                   the top of the set's folder
#     [FOLDERS <folders>...]        empty folders installed beside it (Temp, Help ...)
#     [HELP <files>...]             the user's guide (and what it needs), installed in the
#                                   program's HELP_FOLDER (install component "guide")
#     [HELP_FOLDER <folder>]        inside the program's folder: Help by default, "." for the
#                                   program's folder itself
#     [NO_INSTALL])                 not part of the set (test programs); else installed, and
#                                   built by the target vornel_set
#
# The version block of the binary is the first VERSIONINFO of its script. Every dialog of the
# script must have English and Italian templates with the same control ids (a build error). The script's folder
# is a PRIVATE include path of the program's own targets, so two programs' resource.h files
# never meet. A test that runs the program's windows takes its resources with
# vornel_program_resources(<test target> <name>).
function(vornel_program name)
  cmake_parse_arguments(P "SHARED;NO_INSTALL" "LIBRARY;MAIN;PCH;RC;DESTINATION;HELP_FOLDER"
    "SOURCES;LINK;OWN;RC_SEARCH_DIRS;RC_DEPENDS;RC_CLASSES;FOLDERS;HELP" ${ARGN})
  if(P_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "vornel_program(${name}): unknown arguments ${P_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT P_RC)
    message(FATAL_ERROR "vornel_program(${name}): RC (the resource script) is required")
  endif()
  if(P_SHARED AND P_MAIN)
    message(FATAL_ERROR "vornel_program(${name}): a SHARED library has no MAIN")
  endif()
  if(NOT P_SHARED AND NOT P_MAIN)
    message(FATAL_ERROR "vornel_program(${name}): an executable needs its MAIN")
  endif()
  if(NOT P_SOURCES)
    file(GLOB P_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    if(P_MAIN)
      get_filename_component(_main "${P_MAIN}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
      list(REMOVE_ITEM P_SOURCES "${_main}")
    endif()
  endif()
  if(NOT DEFINED P_LINK)
    set(P_LINK vornel_common vafx)
  endif()
  if(P_OWN)
    if(NOT "vornel_common" IN_LIST P_LINK)
      message(FATAL_ERROR "vornel_program(${name}): OWN needs vornel_common in LINK")
    endif()
    vornel_common_without(${name}_common ${P_OWN})
    list(TRANSFORM P_LINK REPLACE "^vornel_common$" "${name}_common")
  endif()
  get_filename_component(_rc "${P_RC}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  get_filename_component(_resdir "${_rc}" DIRECTORY)
  set(_search "")
  foreach(_d IN LISTS P_RC_SEARCH_DIRS)
    get_filename_component(_a "${_d}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    list(APPEND _search "${_a}")
  endforeach()

  # The program's own code: in its static library, or in the binary itself.
  if(P_LIBRARY)
    add_library(${P_LIBRARY} STATIC ${P_SOURCES})
    set(_code ${P_LIBRARY})
    target_link_libraries(${P_LIBRARY} PUBLIC ${P_LINK})
    target_include_directories(${P_LIBRARY} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR} PRIVATE ${_resdir})
  endif()
  if(P_SHARED)
    add_library(${name} SHARED)
  else()
    add_executable(${name} ${P_MAIN})
  endif()
  if(P_LIBRARY)
    target_link_libraries(${name} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${P_LIBRARY}>")
    # The library's own link interface (the layer, common/) comes with it.
    target_link_libraries(${name} PRIVATE ${P_LINK})
  else()
    set(_code ${name})
    target_sources(${name} PRIVATE ${P_SOURCES})
    target_link_libraries(${name} PUBLIC ${P_LINK})
    target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  target_include_directories(${name} PRIVATE ${_resdir})
  if(P_PCH)
    get_filename_component(_pch "${P_PCH}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    target_precompile_headers(${_code} PRIVATE ${_pch})
  endif()
  vornel_add_resources(TARGET ${name} RC ${_rc} SEARCH_DIRS ${_search} DEPENDS ${P_RC_DEPENDS}
    CLASSES ${P_RC_CLASSES} CHECK_LANGUAGES)
  set_target_properties(${name} PROPERTIES
    VORNEL_RC "${_rc}" VORNEL_RC_SEARCH_DIRS "${_search}" VORNEL_RC_DEPENDS "${P_RC_DEPENDS}"
    VORNEL_RC_CLASSES "${P_RC_CLASSES}"
    VORNEL_RESOURCE_DIR "${_resdir}")

  if(NOT DEFINED P_DESTINATION)
    set(P_DESTINATION ${name})
  endif()
  # The layer's shared library lies at the top of the set's folder.
  if(P_DESTINATION STREQUAL ".")
    set_target_properties(${name} PROPERTIES INSTALL_RPATH "$ORIGIN")
  else()
    set_target_properties(${name} PROPERTIES INSTALL_RPATH "$ORIGIN/..;$ORIGIN")
  endif()
  if(P_NO_INSTALL)
    return()
  endif()
  install(TARGETS ${name} RUNTIME DESTINATION ${P_DESTINATION} LIBRARY DESTINATION ${P_DESTINATION})
  add_dependencies(vornel_set ${name})
  foreach(_f IN LISTS P_FOLDERS)
    if(P_DESTINATION STREQUAL ".")
      install(DIRECTORY DESTINATION ${_f})
    else()
      install(DIRECTORY DESTINATION ${P_DESTINATION}/${_f})
    endif()
  endforeach()
  if(P_HELP)
    if(NOT DEFINED P_HELP_FOLDER)
      set(P_HELP_FOLDER Help)
    endif()
    if(P_HELP_FOLDER STREQUAL ".")
      set(_help ${P_DESTINATION})
    elseif(P_DESTINATION STREQUAL ".")
      set(_help ${P_HELP_FOLDER})
    else()
      set(_help ${P_DESTINATION}/${P_HELP_FOLDER})
    endif()
    install(FILES ${P_HELP} DESTINATION ${_help} COMPONENT guide)
  endif()
endfunction()

# vornel_program_resources(<target> <program>): the program's resources embedded in <target>
# (a test program that runs the program's windows), and its resource.h reachable from it.
function(vornel_program_resources target program)
  get_target_property(_rc ${program} VORNEL_RC)
  if(NOT _rc)
    message(FATAL_ERROR "vornel_program_resources: ${program} is not made by vornel_program")
  endif()
  get_target_property(_search ${program} VORNEL_RC_SEARCH_DIRS)
  get_target_property(_deps ${program} VORNEL_RC_DEPENDS)
  get_target_property(_resdir ${program} VORNEL_RESOURCE_DIR)
  get_target_property(_classes ${program} VORNEL_RC_CLASSES)
  vornel_add_resources(TARGET ${target} RC ${_rc} SEARCH_DIRS ${_search} DEPENDS ${_deps} CLASSES ${_classes}
    CHECK_LANGUAGES)
  target_include_directories(${target} PRIVATE ${_resdir})
endfunction()
