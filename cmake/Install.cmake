# Installing and packaging: `cmake --install build --prefix DIR` lays out the game and the
# server as a Linux system expects; `cpack -G DEB` (in the build dir) makes one package each.
include(GNUInstallDirs)

set(STOMP_PACKAGING ${CMAKE_SOURCE_DIR}/packaging)
set(STOMP_GENERATED ${CMAKE_BINARY_DIR}/packaging)

# The icon is drawn in code at every hicolor size the desktops look for.
add_executable(make_icon ${STOMP_PACKAGING}/make_icon.cpp)
target_compile_options(make_icon PRIVATE ${STOMP_WARNINGS})
target_link_libraries(make_icon PRIVATE PkgConfig::STB)
set(STOMP_ICON_SIZES 16 24 32 48 64 128 256 512)
set(STOMP_ICONS)
foreach(size ${STOMP_ICON_SIZES})
  set(png ${STOMP_GENERATED}/icons/${size}x${size}/stomptown.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${STOMP_GENERATED}/icons/${size}x${size}
    COMMAND make_icon ${size} ${png}
    DEPENDS make_icon VERBATIM)
  list(APPEND STOMP_ICONS ${png})
  install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps COMPONENT game)
endforeach()

# Man pages with the project's version, compressed as Debian wants them (no timestamp, so the
# packages are reproducible).
set(STOMP_MANPAGES)
foreach(page stomptown.6 stomptown-server.8)
  string(REGEX REPLACE ".*\\." "" section ${page})
  set(gz ${STOMP_GENERATED}/${page}.gz)
  add_custom_command(OUTPUT ${gz}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${STOMP_GENERATED}
    COMMAND sh -c "sed 's/@VERSION@/${PROJECT_VERSION}/' \"$0\" | gzip -9n > \"$1\"" ${STOMP_PACKAGING}/${page} ${gz}
    DEPENDS ${STOMP_PACKAGING}/${page} VERBATIM)
  list(APPEND STOMP_MANPAGES ${gz})
  if(page MATCHES "server")
    set(component server)
  else()
    set(component game)
  endif()
  install(FILES ${gz} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section} COMPONENT ${component})
endforeach()
add_custom_target(packaging_files ALL DEPENDS ${STOMP_ICONS} ${STOMP_MANPAGES})

install(TARGETS stomptown RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT game)
install(FILES ${STOMP_PACKAGING}/stomptown.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT game)
# Everything the game draws and plays is made in code; what it keeps beside the program is a
# settings file showing every field with its default.
install(FILES ${STOMP_PACKAGING}/settings.example.json DESTINATION ${CMAKE_INSTALL_DATADIR}/stomptown COMPONENT game)
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT game)

install(TARGETS stomptown-server RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT server)
install(FILES ${STOMP_PACKAGING}/stomptown-server.service DESTINATION lib/systemd/system COMPONENT server)

set(CPACK_PACKAGE_NAME stomptown)
set(CPACK_PACKAGE_VENDOR "Stomptown")
set(CPACK_PACKAGE_CONTACT "Stomptown developers <dev@stomptown.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "3D dinosaur rampage game")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_STRIP_FILES ON)
set(CPACK_COMPONENTS_ALL game server)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
# Library dependencies are read from the binaries (dpkg-shlibdeps); the rest is named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_GAME_PACKAGE_NAME stomptown)
# SDL opens libGL.so.1 itself, so no binary names it.
set(CPACK_DEBIAN_GAME_PACKAGE_DEPENDS "fonts-dejavu-core, libgl1")
set(CPACK_DEBIAN_GAME_PACKAGE_RECOMMENDS "libgl1-mesa-dri")
set(CPACK_DEBIAN_GAME_DESCRIPTION "3D action game: you are a dinosaur wrecking a toy town\n Alone against the clock, or online in timed deathmatch rounds of up to four\n players. Includes a creature viewer with 26 animated species.")
set(CPACK_DEBIAN_SERVER_PACKAGE_NAME stomptown-server)
set(CPACK_DEBIAN_SERVER_PACKAGE_SECTION net)
set(CPACK_DEBIAN_SERVER_DESCRIPTION "Room server for Stomptown's online play\n Hosts rooms over ENet for the game's online deathmatch; several servers can\n share one lobby through Redis. Ships a hardened systemd unit.")
set(CPACK_DEBIAN_SERVER_PACKAGE_SUGGESTS "redis-server")
include(CPack)

# The packages as a user gets them: built, unpacked into a throwaway root and run from there.
if(STOMPTOWN_BUILD_TESTS)
  enable_testing()
  add_test(NAME packaging.debs
    COMMAND bash ${CMAKE_SOURCE_DIR}/tests/scripts/package_test.sh ${CMAKE_BINARY_DIR} ${CMAKE_BINARY_DIR}/packaging-test)
  set_tests_properties(packaging.debs PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 900 ENVIRONMENT "SDL_AUDIODRIVER=dummy")
  # A player's build (./play) configures with neither GoogleTest nor Google Benchmark present.
  add_test(NAME packaging.play_needs_no_test_libraries
    COMMAND ${CMAKE_COMMAND} -S ${CMAKE_SOURCE_DIR} -B ${CMAKE_BINARY_DIR}/play-configure-test -G Ninja
            -DSTOMPTOWN_BUILD_TESTS=OFF -DSTOMPTOWN_BUILD_BENCHMARKS=OFF
            -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON)
  set_tests_properties(packaging.play_needs_no_test_libraries PROPERTIES TIMEOUT 300)
endif()
