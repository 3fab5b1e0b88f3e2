# Launcher tests: the terminal argument table, and real launches of a stand-in tool.
if(UNIX)
  add_executable(quarnel_standin_tool ${CMAKE_CURRENT_LIST_DIR}/standin_tool.cpp)
  quarnel_add_qtest(tst_console_launcher
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_console_launcher.cpp
    LIBS quarnel_launcher)
  target_compile_definitions(tst_console_launcher PRIVATE
    QUARNEL_STANDIN_TOOL="$<TARGET_FILE:quarnel_standin_tool>")
  add_dependencies(tst_console_launcher quarnel_standin_tool)
endif()
