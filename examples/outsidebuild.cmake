# Installs this build into a prefix of its own and builds the demo there as an outside project
# would: with find_package(Vorlix), and once more with nothing but pkg-config's flags. A public
# header missing from the install or a symbol the libraries do not export fails it
# (cmake -P, with BUILD, SOURCE, WORK and GENERATOR set).

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "failed (${rc}): ${ARGN}\n${out}\n${err}")
  endif()
endfunction()

set(prefix ${WORK}/prefix)
file(REMOVE_RECURSE ${WORK})
run(${CMAKE_COMMAND} --install ${BUILD} --prefix ${prefix})

# The demo's own folder holds its sources only: every library header comes from the prefix.
file(COPY ${SOURCE}/examples/vorlix-demo ${SOURCE}/examples/definitions DESTINATION ${WORK}/source)
run(${CMAKE_COMMAND} -S ${WORK}/source/vorlix-demo -B ${WORK}/build -G ${GENERATOR}
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_PREFIX_PATH=${prefix} "-DCMAKE_CXX_FLAGS=-Wall -Wextra -Werror")
run(${CMAKE_COMMAND} --build ${WORK}/build -j2)
run(${WORK}/build/vorlix-demo --quiet)

# pkg-config: the flags of vorlix.pc compile and link a program that calls into the library.
find_program(PKG_CONFIG pkg-config REQUIRED)
file(GLOB pc_files ${prefix}/lib*/pkgconfig/vorlix.pc ${prefix}/lib/*/pkgconfig/vorlix.pc)
list(GET pc_files 0 pc_file)
get_filename_component(pc_dir ${pc_file} DIRECTORY)
set(ENV{PKG_CONFIG_PATH} ${pc_dir})
execute_process(COMMAND ${PKG_CONFIG} --cflags --libs vorlix RESULT_VARIABLE rc OUTPUT_VARIABLE flags
  OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "pkg-config does not know vorlix")
endif()
separate_arguments(flags UNIX_COMMAND "${flags}")
file(WRITE ${WORK}/pc/main.cpp [=[
#include "objectmodel/server/kivdefchecksum.h"
int main() { return GetStoredValueKey().GetLength() == 20 ? 0 : 1; }
]=])
run(c++ -std=c++20 ${WORK}/pc/main.cpp -o ${WORK}/pc/check ${flags})
string(REGEX REPLACE "/pkgconfig$" "" libdir ${pc_dir})
set(ENV{LD_LIBRARY_PATH} ${libdir})
run(${WORK}/pc/check)
