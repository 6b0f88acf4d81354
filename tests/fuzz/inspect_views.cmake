# The inspection views under the fuzzer: the shell's kit and the inspect
# library built here with the sanitizers, on Qt Widgets (offscreen at run
# time). Included by this folder's CMakeLists.txt after the targets exist.
find_package(Qt6 REQUIRED COMPONENTS Gui Widgets Network SerialPort PrintSupport Core5Compat)
# The kit plots through QCustomPlot (tick fitting, plot room).
find_package(QCustomPlotQt6 REQUIRED)

add_subdirectory(${CMAKE_SOURCE_DIR}/kit ${CMAKE_BINARY_DIR}/appkit)
add_subdirectory(${CMAKE_SOURCE_DIR}/inspect ${CMAKE_BINARY_DIR}/inspect)
foreach(lib IN ITEMS appkit inspect)
  target_compile_options(${lib} PRIVATE ${ORBALYX_SANITIZERS} -fsanitize=fuzzer-no-link)
endforeach()

target_link_libraries(fuzz_inspect_views PRIVATE inspect)
