# cmake -DSOURCE_DIR=... -DBUILD_DIR=... -DHOST_CC=... -DHOST_CXX=... -P build_linux_tools.cmake
# Builds the console tools alone with the host's compilers (no toolchain file), for a cross build's
# tests to hold its tools against; BUILD_DIR/stage/console then holds them.
foreach(var SOURCE_DIR BUILD_DIR HOST_CC HOST_CXX)
  if(NOT ${var})
    message(FATAL_ERROR "${var} is not set")
  endif()
endforeach()
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${BUILD_DIR} -G Ninja -DCMAKE_BUILD_TYPE=Release
          -DCMAKE_C_COMPILER=${HOST_CC} -DCMAKE_CXX_COMPILER=${HOST_CXX}
          -DQUARNEL_BUILD_GUI=OFF -DQUARNEL_BUILD_TESTS=OFF -DQUARNEL_BUILD_BENCH=OFF
  COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} COMMAND_ERROR_IS_FATAL ANY)
