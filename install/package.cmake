# The Debian package that `cpack -G DEB` makes from the debian layout:
# wriggle_<version>_<arch>.deb in section games, named after its command, so
# that it shares no file with Debian's bsdgames and installs beside it (no
# Conflicts); its library dependencies found by dpkg-shlibdeps, the Hershey
# fonts through hershey-fonts-data. Included by install/CMakeLists.txt;
# scripts/package runs it.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${SNAKE_COMMAND})
set(CPACK_PACKAGE_VENDOR "Snake developers")
set(CPACK_PACKAGE_CONTACT "${SNAKE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "A single-player snake game in the style of a 16-colour VGA screen. Steer
the snake across a 50 x 40 board with the arrow keys, eat the food (9 points
and one cell of length each), pass through the edges and come back on the
other side, and stay clear of the walls and of the snake's own body.

The game keeps the table of the ten best scores for each player, and offers
two labyrinths and ten speed levels.")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${SNAKE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${PROJECT_HOMEPAGE_URL}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS hershey-fonts-data)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# The launcher is filled in while installing with the final /usr paths, so the
# package is staged through DESTDIR under the real prefix.
set(CPACK_SET_DESTDIR ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

include(CPack)
