# The Windows build (cmake/mingw-w64-x86_64.cmake): the native core and its tests, without the
# GTK window shell. Boost and nlohmann-json are header-only and taken from the Linux include
# folders through a folder that holds only them; libarchive and libcurl come from
# scripts/windows-deps (KELU_WINDOWS_DEPS).
set(KELU_WINDOWS_DEPS "" CACHE PATH "The folder that scripts/windows-deps printed")
if(NOT EXISTS "${KELU_WINDOWS_DEPS}/lib/libarchive.a")
  message(FATAL_ERROR "KELU_WINDOWS_DEPS must name the folder that scripts/windows-deps prints")
endif()
# A new deps folder (scripts/windows-deps changed) is searched afresh, not the last one's finds.
if(NOT KELU_WINDOWS_DEPS STREQUAL "${KELU_WINDOWS_DEPS_FOUND_IN}")
  unset(LibArchive_INCLUDE_DIR CACHE)
  unset(LibArchive_LIBRARY CACHE)
  unset(CURL_DIR CACHE)
  set(KELU_WINDOWS_DEPS_FOUND_IN "${KELU_WINDOWS_DEPS}" CACHE INTERNAL "")
endif()

set(header_only "${PROJECT_BINARY_DIR}/header-only")
file(MAKE_DIRECTORY "${header_only}")
foreach(folder boost nlohmann)
  if(NOT EXISTS "${header_only}/${folder}")
    file(CREATE_LINK "/usr/include/${folder}" "${header_only}/${folder}" SYMBOLIC)
  endif()
endforeach()

# Windows 10 and later; windows.h without winsock.h, which Asio's winsock2.h replaces.
add_compile_definitions(_WIN32_WINNT=0x0A00 WIN32_LEAN_AND_MEAN NOMINMAX)
# One file per program: the C++ and threads runtimes are linked in.
add_link_options(-static)

add_library(Boost::headers INTERFACE IMPORTED)
target_include_directories(Boost::headers INTERFACE "${header_only}")
target_link_libraries(Boost::headers INTERFACE ws2_32 mswsock)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json INTERFACE "${header_only}")

# GCC 12 takes the sized delete of Boost.Asio's coroutine frames for a mismatched one when it
# inlines across the frame allocator here (a false positive seen only in this build).
add_compile_options(-Wno-mismatched-new-delete)
