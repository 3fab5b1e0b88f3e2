# quarnel_tool_words: how the console tools word what they say, as plain C++ without system calls:
# file names as they show them, the exit statuses and their meanings, the option table and the
# help text. The tools build on it (quarnel_console), and so does the front end's terminal notice
# (platform/), which tells of a tool's end in the tool's own words. Included from the top-level
# CMakeLists.txt, since either may be built without the other.
add_library(quarnel_tool_words STATIC
  ${CMAKE_CURRENT_LIST_DIR}/cli/errors.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cli/help_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cli/options.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cli/printable.cpp
  ${CMAKE_CURRENT_LIST_DIR}/files/paths.cpp
)
target_include_directories(quarnel_tool_words PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(quarnel_tool_words PUBLIC quarnel_common)
target_compile_options(quarnel_tool_words PRIVATE -Wall -Wextra)
