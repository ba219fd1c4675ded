# Run at install time (install(SCRIPT) in Packaging.cmake, after the KIOLAN_*
# folders are set): makes the kiosk session's files for the prefix they are
# installed under and puts them in place.
set(prefix ${CMAKE_INSTALL_PREFIX})
set(KIOLAN_INSTALLED_CLIENT ${prefix}/${KIOLAN_BINDIR}/kiolan)
set(KIOLAN_INSTALLED_SESSION ${prefix}/${KIOLAN_LIBEXECDIR}/kiolan/kiolan-kiosk-session)
set(KIOLAN_INSTALLED_OPENBOX_CONFIG ${prefix}/${KIOLAN_DATADIR}/kiolan/openbox-rc.xml)
set(KIOLAN_INSTALLED_XSESSIONS ${prefix}/${KIOLAN_DATADIR}/xsessions)
set(KIOLAN_INSTALLED_DOC ${prefix}/${KIOLAN_DOCDIR})
set(KIOLAN_INSTALLED_HELPERS ${prefix}/${KIOLAN_LIBEXECDIR}/kiolan)
# Written by kiolan-kiosk-setup: the programs of the visitor's desktop.
set(KIOLAN_VISITOR_DESKTOP /etc/kiolan/visitor-desktop)

set(program_permissions OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(file_permissions OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

function(make_kiosk_file name destination)
  set(target $ENV{DESTDIR}${destination}/${name})
  message(STATUS "Installing: ${target}")
  configure_file(${KIOLAN_KIOSK_SOURCES}/${name}.in ${target} @ONLY FILE_PERMISSIONS ${ARGN})
endfunction()

make_kiosk_file(kiolan-kiosk-setup ${prefix}/${KIOLAN_SBINDIR} ${program_permissions})
make_kiosk_file(kiolan-kiosk-session ${prefix}/${KIOLAN_LIBEXECDIR}/kiolan ${program_permissions})
# Run as root through the sudo rule kiolan-kiosk-setup writes (the desktop: by the start, as the visitor's account).
foreach(helper kiolan-visitor-start kiolan-visitor-stop kiolan-visitor-reset kiolan-visitor-desktop)
  make_kiosk_file(${helper} ${KIOLAN_INSTALLED_HELPERS} ${program_permissions})
endforeach()
# Where the visitor's control group lives: sourced by the start and the stop.
make_kiosk_file(kiolan-visitor-cgroup.sh ${KIOLAN_INSTALLED_HELPERS} ${file_permissions})
# Run by the visitor's openbox on Ctrl+Alt+S: starts or ends the screen reader.
make_kiosk_file(kiolan-visitor-screen-reader ${KIOLAN_INSTALLED_HELPERS} ${program_permissions})
# Hidden from the display managers' session lists: only the autologin that
# kiolan-kiosk-setup writes chooses it.
make_kiosk_file(kiolan-kiosk.desktop ${KIOLAN_INSTALLED_XSESSIONS} ${file_permissions})
