# Vorlix as an installed package, laid out as a Linux library is:
# - every library has the package's version in its file name and its major version in its SONAME
#   (libvorlix75.so.7.5.0, SONAME libvorlix75.so.7, libvorlix75.so for the linker);
# - the platform layers carry the project's name (libvorlix-win32.so, libvorlix-mfc.so,
#   libvorlix-ncmn75.so, libvorlix-kivapi75.so), so that they collide with nothing else in lib/;
#   their CMake targets keep their names (Vorlix::win32, ...);
# - the localized resource library lies beside vorlix75, which finds it there at load by the name
#   rule (libvorlix75.so.7.5.0 gives libvorlixRes75.so.7.5.0); nothing links it;
# - the single sign-on module, which nothing links either, lies in the package's own folder,
#   lib/vorlix/: a host copies it beside its program, from where the login driver loads it;
# - the public headers go under include/vorlix/ in the repository's folder layout (so that includes
#   read as they do here), with a CMake package (find_package(Vorlix), targets Vorlix::vorlix75 ...)
#   and vorlix.pc, which carry the C++20 flag and the run path a private prefix needs.
# `cmake --install build --prefix DIR --strip` installs without debug information.
include(CMakePackageConfigHelpers)

set(VORLIX_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Vorlix)
option(VORLIX_PKGCONFIG_RPATH
  "vorlix.pc's Libs carry a run path to the library folder (a private prefix needs it; a system install may drop it)" ON)

set_target_properties(${VORLIX_LIBS} vorlixRes75 PROPERTIES
  VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR}
  # The libraries find each other (and the modules that win32 loads by name) beside themselves.
  INSTALL_RPATH "$ORIGIN")
foreach(layer win32 mfc ncmn75 kivapi75)
  if(TARGET ${layer})
    set_target_properties(${layer} PROPERTIES OUTPUT_NAME vorlix-${layer})
  endif()
endforeach()
foreach(lib IN LISTS VORLIX_LIBS)
  target_compile_features(${lib} PUBLIC cxx_std_20)
  # Inside this build, the demo and the outside-build test name the targets as a user does.
  add_library(Vorlix::${lib} ALIAS ${lib})
endforeach()

install(TARGETS ${VORLIX_LIBS} EXPORT VorlixTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
set_target_properties(KivSSOInfo PROPERTIES INSTALL_RPATH "$ORIGIN")
add_library(Vorlix::KivSSOInfo ALIAS KivSSOInfo)
install(TARGETS KivSSOInfo EXPORT VorlixTargets LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/vorlix)
install(TARGETS vorlixRes75 LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} NAMELINK_SKIP)
foreach(dir platform crypt objectmodel foundation login picker resources)
  if(IS_DIRECTORY ${PROJECT_SOURCE_DIR}/${dir})
    install(DIRECTORY ${dir} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/vorlix FILES_MATCHING PATTERN "*.h")
  endif()
endforeach()

install(EXPORT VorlixTargets NAMESPACE Vorlix:: DESTINATION ${VORLIX_PACKAGE_DIR})
configure_package_config_file(cmake/VorlixConfig.cmake.in ${PROJECT_BINARY_DIR}/VorlixConfig.cmake
  INSTALL_DESTINATION ${VORLIX_PACKAGE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/VorlixConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/VorlixConfig.cmake ${PROJECT_BINARY_DIR}/VorlixConfigVersion.cmake
  DESTINATION ${VORLIX_PACKAGE_DIR})

# vorlix.pc finds its prefix from where it lies, so an installed tree can be moved.
set(pc_up "..")
string(REGEX MATCHALL "[^/]+" libdir_parts ${CMAKE_INSTALL_LIBDIR})
foreach(part IN LISTS libdir_parts)
  string(APPEND pc_up "/..")
endforeach()
set(VORLIX_PC_LIBS)
if(VORLIX_PKGCONFIG_RPATH)
  string(APPEND VORLIX_PC_LIBS " -Wl,-rpath,\${libdir}")
endif()
foreach(lib IN LISTS VORLIX_LIBS)
  get_target_property(output ${lib} OUTPUT_NAME)
  if(NOT output)
    set(output ${lib})
  endif()
  string(APPEND VORLIX_PC_LIBS " -l${output}")
endforeach()
configure_file(cmake/vorlix.pc.in ${PROJECT_BINARY_DIR}/vorlix.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/vorlix.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
