# SPDX-License-Identifier: MIT
# The Windows start-up pair, for bench/startup-wine.sh: the editor's forms and a bare Win32
# window, each ending after its first WM_PAINT.
add_executable(startup_editor_win32 bench/startup_editor_win32.cpp bench/firstpaint_win32.h
                                    $<TARGET_OBJECTS:tileresources>
                                    $<TARGET_OBJECTS:programresources>)
target_link_libraries(startup_editor_win32 PRIVATE editor tilemap_warnings)
add_executable(startup_bare_win32 bench/startup_bare_win32.cpp bench/firstpaint_win32.h)
target_link_libraries(startup_bare_win32 PRIVATE user32 gdi32 tilemap_warnings)
# The editor's scale rule, from its own header.
target_include_directories(startup_bare_win32 PRIVATE ${PROJECT_SOURCE_DIR})
# The same manifest and resources as the editor (common controls 6 and its themes cost start-up
# time of their own), so the difference is the editor's.
target_sources(startup_bare_win32 PRIVATE $<TARGET_OBJECTS:tileresources>
                                          $<TARGET_OBJECTS:programresources>)
set_target_properties(startup_editor_win32 startup_bare_win32 PROPERTIES
                      RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bench)
# Both linked as the program is (cmake/windows.cmake): the image's layout is part of the memory
# a start costs under Wine.
target_link_options(startup_editor_win32 PRIVATE ${tilemap_program_link_options})
target_link_options(startup_bare_win32 PRIVATE ${tilemap_program_link_options})
add_custom_command(TARGET startup_editor_win32 POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${PROJECT_SOURCE_DIR}/app/MyMap.txt
            $<TARGET_FILE_DIR:startup_editor_win32>/MyMap.txt)
# The bare scroller of bench/scroll_latency.py, with the editor's manifest (and so its themed
# scroll bars).
add_executable(scroll_bare_win32 bench/scroll_bare_win32.cpp $<TARGET_OBJECTS:tileresources>
                                 $<TARGET_OBJECTS:programresources>)
target_link_libraries(scroll_bare_win32 PRIVATE user32 gdi32 tilemap_warnings)
target_link_options(scroll_bare_win32 PRIVATE ${tilemap_program_link_options})
set_target_properties(scroll_bare_win32 PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bench)
