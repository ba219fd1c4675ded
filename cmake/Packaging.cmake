# Install rules and the Debian package (cpack -G DEB in a build folder;
# scripts/package.sh makes a release build and packs it).
#
# The package holds the programs, the kiosk session's files, the database side
# (schema, workstations' rights and account script) and the documentation.
# Nothing in it changes the machine on installation: the kiosk session is set up
# only when an administrator runs kiolan-kiosk-setup.
include(GNUInstallDirs)

set(packaging_dir ${CMAKE_SOURCE_DIR}/packaging)

# relevo and relevo-publish are installed when their targets are part of the build.
foreach(program IN ITEMS kiolan kiolan-config relevo relevo-publish)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()

# The kiosk session. Its scripts name the installed paths, so they are made at
# install time for the prefix they are installed under (the package's /usr, or
# a test's staging folder), straight into place. The component lets a test
# install them alone.
install(CODE "
  set(KIOLAN_KIOSK_SOURCES ${packaging_dir}/kiosk)
  set(KIOLAN_BINDIR ${CMAKE_INSTALL_BINDIR})
  set(KIOLAN_SBINDIR ${CMAKE_INSTALL_SBINDIR})
  set(KIOLAN_LIBEXECDIR ${CMAKE_INSTALL_LIBEXECDIR})
  set(KIOLAN_DATADIR ${CMAKE_INSTALL_DATADIR})
  set(KIOLAN_DOCDIR ${CMAKE_INSTALL_DOCDIR})
  " COMPONENT kiosk)
install(SCRIPT ${CMAKE_SOURCE_DIR}/cmake/InstallKioskSession.cmake COMPONENT kiosk)
# Beside the kiosk's helpers, which run it as root.
install(TARGETS kiolan-visitor-kill RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/kiolan COMPONENT kiosk)
install(FILES ${packaging_dir}/kiosk/openbox-rc.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/kiolan COMPONENT kiosk)

# The database side, for the database's administrator: the schema of the
# shared tables the client uses, the workstations' rights and the script that
# makes their account. The script finds the rights in ../db beside its folder,
# as in the source tree.
install(FILES ${CMAKE_SOURCE_DIR}/db/schema.sql ${CMAKE_SOURCE_DIR}/db/workstation-grants.sql
  DESTINATION ${CMAKE_INSTALL_DATADIR}/kiolan/db)
install(PROGRAMS ${CMAKE_SOURCE_DIR}/scripts/db-workstation-account.sh
  DESTINATION ${CMAKE_INSTALL_DATADIR}/kiolan/scripts)

# Documentation. Debian wants its changelog compressed with gzip -9n (no name,
# no time stamp: the same bytes at every build).
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/packaging)
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/packaging/changelog.Debian.gz
  COMMAND gzip -9n -c ${packaging_dir}/changelog.Debian > ${CMAKE_BINARY_DIR}/packaging/changelog.Debian.gz
  DEPENDS ${packaging_dir}/changelog.Debian
  VERBATIM)
add_custom_target(kiolan_package_docs ALL DEPENDS ${CMAKE_BINARY_DIR}/packaging/changelog.Debian.gz)
install(FILES
  ${CMAKE_SOURCE_DIR}/README.md
  ${packaging_dir}/copyright
  ${CMAKE_BINARY_DIR}/packaging/changelog.Debian.gz
  DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${packaging_dir}/kiolan.ini DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
# The documents the README leads to, and their pictures.
file(GLOB kiolan_doc_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/docs/*.md ${CMAKE_SOURCE_DIR}/docs/*.png)
install(FILES ${kiolan_doc_files} DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)

# The package.
set(KIOLAN_PACKAGE_MAINTAINER "Kiolan developers <maintainers@kiolan.invalid>"
  CACHE STRING "The Maintainer field of the Debian package: whoever builds and answers for it")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kiolan)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES TRUE)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "kiosk client for the workstations of a public computer room")
# The long description: CPack indents its lines and marks the empty one as a
# paragraph break; the summary above is the first line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "kiolan takes over the screen of a public workstation: a full-screen login
while nobody uses it, visitor sessions with a time credit computed from the
visitor's plan, staff sessions, a one-time set-up that binds the workstation
to its row in the database, and a heartbeat. It shares its MySQL/MariaDB
database with the room's web management application.

The package also holds kiolan-config, which writes the workstation's
configuration files, relevo, the updater, with relevo-publish, which signs
and publishes updates, and kiolan-kiosk-setup, which turns a Debian
workstation into a locked kiosk (autologin into a session of its own); the
kiosk session is set up only when that command is run.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${KIOLAN_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The screens' speech: Qt's speech-dispatcher engine and the espeak-ng voices
# (French among them), which the libraries found above do not bring.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "qt6-speech-speechd-plugin, speech-dispatcher, speech-dispatcher-espeak-ng, espeak-ng-data")
# xset turns the screen's power saving off; the kiosk session needs LightDM and
# openbox; speech and tones reach the default output through a PulseAudio server;
# Orca is the visitor's desktop's screen reader (Ctrl+Alt+S), on a D-Bus session
# bus of its own (dbus-run-session) with the accessibility bus.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
  "x11-xserver-utils, pipewire-pulse | pulseaudio, orca, at-spi2-core, dbus-daemon")
# The kiosk's visitor account: its processes ended and its home put back through sudo;
# its desktop on a display of its own (Xephyr), whose cookie xauth writes; the
# workstations' database account is made with the MariaDB client.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "lightdm, openbox, sudo, xauth, xserver-xephyr, mariadb-client")
include(CPack)
