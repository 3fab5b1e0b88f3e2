# quarnel_launcher: starts a console tool in a window of its own (POSIX or Windows source).
add_library(quarnel_launcher STATIC)
target_link_libraries(quarnel_launcher PUBLIC quarnel_operations)
target_include_directories(quarnel_launcher PUBLIC ${PROJECT_SOURCE_DIR})
if(UNIX)
  target_sources(quarnel_launcher PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/console_launcher_posix.cpp
    ${CMAKE_CURRENT_LIST_DIR}/terminal_command.cpp)
endif()
if(WIN32)
  target_sources(quarnel_launcher PRIVATE ${CMAKE_CURRENT_LIST_DIR}/console_launcher_win.cpp)
endif()
