# Installs this build into a private prefix as the README's "Building against a private prefix"
# says (stripped), checks the installed libraries' names, SONAMEs and debug information, and then
# builds and runs a small program against the prefix with find_package(Vorlix) and with nothing but
# pkg-config's flags, and the demo with find_package, none of them with LD_LIBRARY_PATH. A public
# header missing from the install or a symbol the libraries do not export fails it
# (cmake -P, with BUILD, SOURCE, WORK and GENERATOR set).

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "failed (${rc}): ${ARGN}\n${out}\n${err}")
  endif()
  set(out "${out}" PARENT_SCOPE)
endfunction()

unset(ENV{LD_LIBRARY_PATH})
set(prefix ${WORK}/prefix)
file(REMOVE_RECURSE ${WORK})
run(${CMAKE_COMMAND} --install ${BUILD} --prefix ${prefix} --strip)

# Every library in lib/ carries the project's name, a versioned SONAME and no debug information;
# nothing but the modules loaded by name lies in its own folder.
find_program(OBJDUMP objdump REQUIRED)
file(GLOB libraries RELATIVE ${prefix}/lib ${prefix}/lib/*.so*)
foreach(library IN LISTS libraries)
  if(NOT library MATCHES "^libvorlix")
    message(FATAL_ERROR "lib/${library} does not carry the project's name")
  endif()
  if(IS_SYMLINK ${prefix}/lib/${library})
    continue()
  endif()
  run(${OBJDUMP} -p -h ${prefix}/lib/${library})
  if(NOT out MATCHES "SONAME +libvorlix[^\n]*\\.so\\.[0-9]+\n")
    message(FATAL_ERROR "lib/${library} has no versioned SONAME:\n${out}")
  endif()
  if(out MATCHES "\\.debug_info")
    message(FATAL_ERROR "lib/${library} holds debug information")
  endif()
endforeach()
if(NOT EXISTS ${prefix}/lib/libvorlix75.so OR NOT EXISTS ${prefix}/lib/vorlix/libKivSSOInfo.so)
  message(FATAL_ERROR "the library's link or the single sign-on module is missing: ${libraries}")
endif()

# A small program: it loads the library, which finds its localized resource library beside it by
# the name rule, and calls into it.
file(WRITE ${WORK}/app/app.cpp [=[
#include <cstdio>

#include "foundation/vorlixmodule.h"
#include "objectmodel/server/kivdefchecksum.h"

int main()
{
    std::printf("%s\n", GetModuleFileTitle(GetLocalizedResourceHandle()).str().c_str());
    return GetLocalizedResourceHandle() != GetLibraryModuleHandle() && GetStoredValueKey().GetLength() == 20 ? 0 : 1;
}
]=])
file(WRITE ${WORK}/app/CMakeLists.txt [=[
cmake_minimum_required(VERSION 3.25)
project(App LANGUAGES CXX)
find_package(Vorlix REQUIRED)
add_executable(app app.cpp)
target_link_libraries(app PRIVATE Vorlix::vorlix75)
]=])
function(expect_app program)
  run(${program})
  if(NOT out MATCHES "^libvorlixRes75\\.so\\.[0-9.]+\n$")
    message(FATAL_ERROR "${program} did not find the localized resource library: ${out}")
  endif()
endfunction()

# find_package: the prefix is CMAKE_PREFIX_PATH.
run(${CMAKE_COMMAND} -S ${WORK}/app -B ${WORK}/app/build -G ${GENERATOR} -DCMAKE_PREFIX_PATH=${prefix})
run(${CMAKE_COMMAND} --build ${WORK}/app/build)
expect_app(${WORK}/app/build/app)

# pkg-config: the prefix's pkgconfig folder is PKG_CONFIG_PATH, and its flags alone compile (the
# compiler's own standard is older than the headers' C++20), link and give the run path.
find_program(PKG_CONFIG pkg-config REQUIRED)
set(ENV{PKG_CONFIG_PATH} ${prefix}/lib/pkgconfig)
run(${PKG_CONFIG} --cflags --libs vorlix)
separate_arguments(flags UNIX_COMMAND "${out}")
run(c++ ${WORK}/app/app.cpp -o ${WORK}/app/pc-app ${flags})
expect_app(${WORK}/app/pc-app)

# The demo, whose own folder holds its sources only: every library header comes from the prefix.
file(COPY ${SOURCE}/examples/vorlix-demo ${SOURCE}/examples/definitions DESTINATION ${WORK}/source)
run(${CMAKE_COMMAND} -S ${WORK}/source/vorlix-demo -B ${WORK}/build -G ${GENERATOR}
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_PREFIX_PATH=${prefix} "-DCMAKE_CXX_FLAGS=-Wall -Wextra -Werror")
run(${CMAKE_COMMAND} --build ${WORK}/build -j2)
run(${WORK}/build/vorlix-demo --quiet)
