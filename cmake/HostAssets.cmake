# Cross builds take the assets that a native build's generator wrote (QUORLA_HOST_ASSETS_DIR, that
# build's assets folder) instead of building the generator for the target, where it could not run at
# build time. The `assets` target copies them into this build's assets folder, where the programs
# and tests look for them. The generated files do not depend on the machine.
if(NOT EXISTS "${QUORLA_HOST_ASSETS_DIR}/app_icon.png")
  message(FATAL_ERROR "QUORLA_HOST_ASSETS_DIR=${QUORLA_HOST_ASSETS_DIR} is not a folder of generated assets")
endif()
set(QUORLA_ASSETS_DIR ${PROJECT_BINARY_DIR}/assets CACHE INTERNAL "Folder the game's assets are in")
set(QUORLA_ASSET_MANIFEST ${PROJECT_SOURCE_DIR}/assets/manifest.txt CACHE INTERNAL "The shared asset manifest")
add_custom_target(assets ALL
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${QUORLA_HOST_ASSETS_DIR} ${QUORLA_ASSETS_DIR}
  COMMENT "Copying the assets of ${QUORLA_HOST_ASSETS_DIR} into ${QUORLA_ASSETS_DIR}"
  VERBATIM)
