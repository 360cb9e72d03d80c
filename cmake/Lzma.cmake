# liblzma, the LZMA2 codec of the compression level "Ультра", as the target qm_lzma.
#
# Natively it is the machine's development package. The Windows programs link it statically,
# built here with the cross compiler from the Debian source package of the same version, which
# scripts/bootstrap.sh fetches into QM_SOURCES_DIR (scripts/fetch-sources.sh): only its library,
# with its own CMake build, in a tree of its own so that none of this project's options reach it.
add_library(qm_lzma INTERFACE)
if(NOT WIN32)
  find_package(LibLZMA REQUIRED)
  target_link_libraries(qm_lzma INTERFACE LibLZMA::LibLZMA)
  return()
endif()

set(QM_SOURCES_DIR "${CMAKE_BINARY_DIR}/../sources" CACHE PATH
    "Where scripts/bootstrap.sh put the Debian source packages the Windows build compiles")
get_filename_component(xz_source "${QM_SOURCES_DIR}/xz-utils" REALPATH)
if(NOT EXISTS "${xz_source}/src/liblzma/api/lzma.h")
  message(FATAL_ERROR "The source of liblzma is not in ${QM_SOURCES_DIR}/xz-utils: run scripts/bootstrap.sh "
                      "(or scripts/fetch-sources.sh xz-utils liblzma-dev ${QM_SOURCES_DIR})")
endif()

include(ExternalProject)
set(xz_binary "${CMAKE_BINARY_DIR}/liblzma")
set(xz_library "${xz_binary}/liblzma.a")
ExternalProject_Add(liblzma_windows
  SOURCE_DIR "${xz_source}"
  BINARY_DIR "${xz_binary}"
  CMAKE_ARGS
    -G Ninja
    "-DCMAKE_TOOLCHAIN_FILE=${CMAKE_TOOLCHAIN_FILE}"
    -DCMAKE_BUILD_TYPE=Release
    -DBUILD_SHARED_LIBS=OFF
    "-DCMAKE_C_COMPILER_LAUNCHER=${CMAKE_C_COMPILER_LAUNCHER}"
  BUILD_COMMAND "${CMAKE_COMMAND}" --build . --target liblzma
  INSTALL_COMMAND ""
  BUILD_BYPRODUCTS "${xz_library}"
  # The source changes only when the bootstrap fetches another version.
  UPDATE_COMMAND ""
  EXCLUDE_FROM_ALL ON)

add_library(qm_lzma_static STATIC IMPORTED GLOBAL)
set_target_properties(qm_lzma_static PROPERTIES IMPORTED_LOCATION "${xz_library}")
add_dependencies(qm_lzma_static liblzma_windows)
target_include_directories(qm_lzma INTERFACE "${xz_source}/src/liblzma/api")
target_compile_definitions(qm_lzma INTERFACE LZMA_API_STATIC)
target_link_libraries(qm_lzma INTERFACE qm_lzma_static)
