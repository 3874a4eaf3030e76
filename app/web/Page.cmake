# The browser build of the program (included by app/CMakeLists.txt under emscripten): the game's page
# in build-web/, index.html with quorla.js, quorla.wasm and quorla.data (the assets, mounted at
# /assets). The desktop program's window and command line (Program.cpp, main.cpp) stay out; the
# start-up, the host's overlays, the tree dump and the statistics overlay are the desktop's own.
list(REMOVE_ITEM APP_SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/Program.cpp)
add_library(quorla_app STATIC ${APP_SOURCES})
target_include_directories(quorla_app PUBLIC ${app_root})
target_compile_definitions(quorla_app PRIVATE QUORLA_VERSION="${PROJECT_VERSION}")
target_link_libraries(quorla_app PUBLIC quorla_script game nlohmann_json::nlohmann_json PRIVATE quorla_warnings)
if(TARGET CLI11::CLI11)
  target_link_libraries(quorla_app PRIVATE CLI11::CLI11)
endif()

set(page_dir ${PROJECT_BINARY_DIR})
set(page_shell ${CMAKE_CURRENT_SOURCE_DIR}/web/index.html)
add_executable(quorla web/WebMain.cpp)
target_link_libraries(quorla PRIVATE quorla_app eng_web quorla_warnings)
set_target_properties(quorla PROPERTIES SUFFIX ".html" RUNTIME_OUTPUT_DIRECTORY ${page_dir}
                                        LINK_DEPENDS ${page_shell})
# One thread, WebGL 1, memory that grows as the match needs; no minifier for the page (Debian's
# toolchain has none). The data file is the assets folder as the build made it.
target_link_options(quorla PRIVATE
  "SHELL:--shell-file ${page_shell}"
  "SHELL:--preload-file ${QUORLA_ASSETS_DIR}@/assets"
  -sENVIRONMENT=web
  -sALLOW_MEMORY_GROWTH=1
  -sINITIAL_MEMORY=33554432
  -sMIN_WEBGL_VERSION=1
  -sMAX_WEBGL_VERSION=1
  -sMINIFY_HTML=0
  -sEXPORTED_RUNTIME_METHODS=UTF8ToString
  -sEXPORTED_FUNCTIONS=_main,_quorla_stats,_quorla_stats_reset,_quorla_tree)
add_dependencies(quorla assets)
# index.html is the page's usual name; emscripten names the page after its script.
add_custom_command(TARGET quorla POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy ${page_dir}/quorla.html ${page_dir}/index.html
  VERBATIM)
