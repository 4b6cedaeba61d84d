# The keyboard designer's default projects, one per keyboard model, made at build time by
# the designer's own project code (the generator is the source of truth; the files are
# never committed). They lie beside the built program, in its DefaultProject folder, and
# are installed there too. Included by Plankor/CMakeLists.txt: the generator needs the
# program's resources (its pictures, templates and dialogs).
add_executable(Plankor_default_projects ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
target_link_libraries(Plankor_default_projects PRIVATE Plankor_lib)
vornel_program_resources(Plankor_default_projects Plankor)
set(_out ${CMAKE_BINARY_DIR}/Plankor/DefaultProject)
set(_files)
foreach(_m RANGE 0 9)
  list(APPEND _files ${_out}/Modello${_m}/default.prj)
endforeach()
set(PLANKOR_DEFAULT_PROJECTS ${_out} CACHE INTERNAL "")
add_custom_command(
  OUTPUT ${_files}
  COMMAND Plankor_default_projects ${_out} ${CMAKE_BINARY_DIR}/Plankor/DefaultCommands
    ${PLANKOR_PC_KEYBOARD_PICTURE}
  DEPENDS Plankor_default_projects Plankor_default_commands Plankor_art ${PLANKOR_PC_KEYBOARD_PICTURE}
  COMMENT "Making the keyboard designer's default projects"
  VERBATIM)
add_custom_target(Plankor_default_project_files ALL DEPENDS ${_files})
foreach(_m RANGE 0 9)
  vornel_install_made(TARGET Plankor_default_project_files DESTINATION Plankor/DefaultProject/Modello${_m}
    FILES ${_out}/Modello${_m}/default.prj)
endforeach()
