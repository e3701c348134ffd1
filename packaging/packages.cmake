# The Debian packages, made by CPack from the install components
# (packaging/build-debs.sh runs it).  Dependencies come from the libraries
# really linked (dpkg-shlibdeps); only tabview-screens -> tabview is named.
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_NAME tabview)
set(CPACK_PACKAGE_CONTACT
  "The tabview and KELDRO authors <maintainers@users.noreply.c-seed-7d439174.example>")
set(CPACK_PACKAGE_VENDOR "The tabview and KELDRO authors")
set(CPACK_STRIP_FILES ON)
set(CPACK_COMPONENTS_ALL ${packaged_components})

set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SOURCE tabview)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "")

set(CPACK_DEBIAN_TABVIEW_PACKAGE_NAME tabview)
set(CPACK_DEBIAN_TABVIEW_PACKAGE_SUGGESTS tabview-screens)
set(CPACK_COMPONENT_TABVIEW_DESCRIPTION
"viewer of the results of a modem link load test
tabview reads the results table of a measuring run over a modem link
(records of 1024 bytes sent once as data that compresses well and once as
data that does not, and a line turnaround test) and prints a summary of
the transfer rates, their spread and the turnaround time.  It shows two
screens of column charts as PNG pictures; in a window or in the terminal
with the tabview-screens package.")

set(CPACK_DEBIAN_SCREENS_PACKAGE_NAME tabview-screens)
set(CPACK_COMPONENT_SCREENS_DEPENDS tabview)
set(CPACK_COMPONENT_SCREENS_DESCRIPTION
"window and terminal displays for tabview
The charts of tabview in a desktop window (SDL2) or inside the terminal
(sixel, kitty pictures or Unicode block symbols, by libchafa).  Without
this package tabview shows its charts as PNG pictures only.")

set(CPACK_DEBIAN_KELDRO_PACKAGE_NAME keldro)
set(CPACK_COMPONENT_KELDRO_DESCRIPTION
"brings a modem on a serial port back on hook
KELDRO hangs up a modem that may still be connected, by ever stronger
means: the hang-up command, escapes to command mode and dropping DTR, in
up to ten cycles until the modem answers OK.  The port is locked the UUCP
way and put back as it was on every way out.  modem_sim, a modem on a
pseudo-terminal (one that answers, a silent one, one in data mode, a stuck
one, ...), lets it be tried without hardware.")

set(CPACK_DEBIAN_LINKTEST_PACKAGE_NAME linktest)
set(CPACK_COMPONENT_LINKTEST_DESCRIPTION
"measuring run of a modem link load test
linktest sends records of compressible and incompressible data over a
modem link, times a line turnaround test and writes the results table
that tabview shows.  link_sim, a simulated call between two
pseudo-terminals (line rate, delay, compression, and with AT commands
calls drawn from a seed: busy, dropped, retraining, with the modem's own
statistics), lets it be tried without modems.")

include(CPack)
