# Installs the wizard's manual page, which names the folder the program is installed in. Only the install
# knows that folder (`cmake --install --prefix`, and cpack, choose the prefix then), so the page is made
# here, from app/gui/wizard/velloran.1.in, and not when the build is configured. Run by cmake_install.cmake
# after the VELLORAN_MANUAL_* variables are set (packaging/CMakeLists.txt).
if(IS_ABSOLUTE "${VELLORAN_MANUAL_LIBEXECDIR}")
    set(VELLORAN_PROGRAM_FOLDER "${VELLORAN_MANUAL_LIBEXECDIR}/velloran")
else()
    set(VELLORAN_PROGRAM_FOLDER "${CMAKE_INSTALL_PREFIX}/${VELLORAN_MANUAL_LIBEXECDIR}/velloran")
endif()
set(VELLORAN_HELP_PAGE "${VELLORAN_PROGRAM_FOLDER}/Velloran.html")

# A folder per destination: the install test and cpack may install the same build at once.
string(MD5 destination "$ENV{DESTDIR}|${CMAKE_INSTALL_PREFIX}")
set(work "${VELLORAN_MANUAL_WORK}/${destination}")
file(REMOVE_RECURSE "${work}")
configure_file("${VELLORAN_MANUAL_SOURCE}" "${work}/velloran.1" @ONLY)
set(page "${work}/velloran.1")
# Compressed as Debian installs manual pages, when gzip was found.
if(VELLORAN_MANUAL_GZIP)
    execute_process(COMMAND "${VELLORAN_MANUAL_GZIP}" -9 -n -f "${page}" RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "${VELLORAN_MANUAL_GZIP} could not compress ${page}")
    endif()
    set(page "${page}.gz")
endif()

if(IS_ABSOLUTE "${VELLORAN_MANUAL_MANDIR}")
    set(folder "${VELLORAN_MANUAL_MANDIR}/man1")
else()
    set(folder "${CMAKE_INSTALL_PREFIX}/${VELLORAN_MANUAL_MANDIR}/man1")
endif()
# file(INSTALL) puts DESTDIR in front, as every install rule does, and lists the file in the manifest.
file(INSTALL DESTINATION "${folder}" TYPE FILE FILES "${page}")
file(REMOVE_RECURSE "${work}")
