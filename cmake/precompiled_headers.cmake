# Precompiled headers for the heavy header users: nlohmann-json and Boost.Asio/Beast in every
# native target, GTK and WebKitGTK in the window shell. They shorten the build; they change
# nothing that is built. One header set is compiled once, for kelu_core, and every other target
# reuses it; the window shell's targets compile their own, with the toolkit on top.
#
# Only unoptimised builds (the sanitizer build) use them: GCC 12's array-bounds and
# delete-mismatch warnings at -O2 change with the headers that come before a file, and optimised
# builds keep the warnings of the files themselves. The Windows and fuzz builds compile without
# them too, which keeps each file's own includes honest.

set(kelu_precompiled_headers
  <algorithm> <chrono> <filesystem> <functional> <map> <memory> <mutex> <optional> <string>
  <string_view> <utility> <vector>
  <nlohmann/json.hpp>
  <boost/asio/awaitable.hpp> <boost/asio/co_spawn.hpp> <boost/asio/io_context.hpp>
  <boost/asio/redirect_error.hpp> <boost/asio/steady_timer.hpp> <boost/asio/strand.hpp>
  <boost/asio/this_coro.hpp> <boost/asio/use_awaitable.hpp> <boost/beast/http.hpp>)

# The C++ static libraries and executables defined in DIR and below that link one of ours (and
# so the core); small tools of the tests that link none are left as they are.
function(kelu_cxx_targets dir out)
  get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
  set(found)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    get_target_property(sources ${target} SOURCES)
    get_target_property(links ${target} LINK_LIBRARIES)
    if(type MATCHES "^(STATIC_LIBRARY|EXECUTABLE)$" AND sources MATCHES "\\.cpp"
       AND (target STREQUAL "kelu_core" OR links MATCHES "kelu_"))
      list(APPEND found ${target})
    endif()
  endforeach()
  get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    kelu_cxx_targets("${subdir}" sub)
    list(APPEND found ${sub})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# Gives every C++ target of the tree its precompiled headers; the targets named in WINDOW_TARGETS
# get their own set with the window toolkit's headers.
function(kelu_precompile_headers)
  cmake_parse_arguments(arg "" "" "WINDOW_TARGETS" ${ARGN})
  if(NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
    return()
  endif()
  target_precompile_headers(kelu_core PRIVATE ${kelu_precompiled_headers})
  kelu_cxx_targets("${PROJECT_SOURCE_DIR}" targets)
  foreach(target IN LISTS targets)
    if(target STREQUAL "kelu_core")
      continue()
    elseif(target IN_LIST arg_WINDOW_TARGETS)
      target_precompile_headers(${target} PRIVATE ${kelu_precompiled_headers} <gtk/gtk.h>
        <webkit2/webkit2.h>)
    else()
      target_precompile_headers(${target} REUSE_FROM kelu_core)
    endif()
  endforeach()
endfunction()
