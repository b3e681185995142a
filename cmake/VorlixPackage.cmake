# Vorlix as an installed package: `cmake --install` puts the shared libraries in the library
# folder, the public headers under include/vorlix/ in the repository's folder layout (so that
# includes read as they do here), a CMake package (find_package(Vorlix), targets
# Vorlix::vorlix75, Vorlix::kivapi75, Vorlix::ncmn75, Vorlix::win32 ...) and vorlix.pc.
include(CMakePackageConfigHelpers)

set(VORLIX_PACKAGE_VERSION 7.5.0)
set(VORLIX_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Vorlix)

# The libraries find each other (and the modules that win32 loads by name) beside themselves.
set_target_properties(${VORLIX_LIBS} PROPERTIES INSTALL_RPATH "$ORIGIN")
foreach(lib IN LISTS VORLIX_LIBS)
  target_compile_features(${lib} PUBLIC cxx_std_20)
  # Inside this build, the demo and the outside-build test name the targets as a user does.
  add_library(Vorlix::${lib} ALIAS ${lib})
endforeach()

install(TARGETS ${VORLIX_LIBS} EXPORT VorlixTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The single sign-on module, which a host copies beside its program (the login driver loads it
# from there by its Windows name); nothing links it.
set_target_properties(KivSSOInfo PROPERTIES INSTALL_RPATH "$ORIGIN")
add_library(Vorlix::KivSSOInfo ALIAS KivSSOInfo)
install(TARGETS KivSSOInfo EXPORT VorlixTargets LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
# The localized resource library lies beside vorlix75, which finds it there at load; nothing links it.
set_target_properties(vorlixRes75 PROPERTIES INSTALL_RPATH "$ORIGIN")
install(TARGETS vorlixRes75 LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
foreach(dir platform crypt objectmodel foundation login picker resources)
  if(IS_DIRECTORY ${PROJECT_SOURCE_DIR}/${dir})
    install(DIRECTORY ${dir} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/vorlix FILES_MATCHING PATTERN "*.h")
  endif()
endforeach()

install(EXPORT VorlixTargets NAMESPACE Vorlix:: DESTINATION ${VORLIX_PACKAGE_DIR})
configure_package_config_file(cmake/VorlixConfig.cmake.in ${PROJECT_BINARY_DIR}/VorlixConfig.cmake
  INSTALL_DESTINATION ${VORLIX_PACKAGE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/VorlixConfigVersion.cmake
  VERSION ${VORLIX_PACKAGE_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/VorlixConfig.cmake ${PROJECT_BINARY_DIR}/VorlixConfigVersion.cmake
  DESTINATION ${VORLIX_PACKAGE_DIR})

# vorlix.pc finds its prefix from where it lies, so an installed tree can be moved.
set(pc_up "..")
string(REGEX MATCHALL "[^/]+" libdir_parts ${CMAKE_INSTALL_LIBDIR})
foreach(part IN LISTS libdir_parts)
  string(APPEND pc_up "/..")
endforeach()
set(VORLIX_PC_LIBS)
foreach(lib IN LISTS VORLIX_LIBS)
  string(APPEND VORLIX_PC_LIBS " -l${lib}")
endforeach()
configure_file(cmake/vorlix.pc.in ${PROJECT_BINARY_DIR}/vorlix.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/vorlix.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
