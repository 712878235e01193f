# What `cmake --install` puts where, and the packages CPack makes of it: `cpack -G DEB` in the
# POSIX build, `cpack -G ZIP` in the Windows build. Every form carries the licence.

set(CPACK_PACKAGE_VENDOR "the plovark authors")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
# The package's long description; Debian shows it as it stands, so lines of at most 80 columns.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
    "plovark writes a six-line usage text, waits for one key press on the terminal"
    "and exits with that key's code, as the Windows console reports it, so that a"
    "shell script can branch on the key."
    "The key is read raw from /dev/tty: no echo, no Enter, and Ctrl+C is a key like"
    "any other. The terminal's settings come back exactly as found on every way out,"
    "signals and job control included.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
# Every package stamps the commit's date (or SOURCE_DATE_EPOCH's) on its files, never the clock's.
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/source_date_epoch.cmake)
set(CPACK_PLOVARK_SOURCE_DIR ${PROJECT_SOURCE_DIR})
set(CPACK_PLOVARK_RELEASE_TIME ${PLOVARK_RELEASE_TIME})
# The folders an install makes are rwxr-xr-x whatever the umask, in the packages too.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
    GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

if(WIN32)
    # The zip holds the exe and the two texts side by side, with no folder around them.
    install(TARGETS plovark RUNTIME DESTINATION .)
    install(FILES README.md LICENSE DESTINATION .)
    set(CPACK_GENERATOR ZIP)
    set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
    math(EXPR pointer_bits "${CMAKE_SIZEOF_VOID_P} * 8")
    set(CPACK_SYSTEM_NAME win${pointer_bits})
else()
    include(GNUInstallDirs)
    install(TARGETS plovark RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

    # The manual page with the version in its header, compressed as Debian's policy asks: gzip
    # -9, and -n so that no name or time stamp makes the same page different bytes.
    # string(TIMESTAMP) writes the time SOURCE_DATE_EPOCH names instead of the present one.
    set(build_time "$ENV{SOURCE_DATE_EPOCH}")
    set(ENV{SOURCE_DATE_EPOCH} ${PLOVARK_RELEASE_TIME})
    string(TIMESTAMP release_date "%Y-%m-%d" UTC)
    string(TIMESTAMP release_date_rfc2822 "%a, %d %b %Y %H:%M:%S +0000" UTC)
    set(ENV{SOURCE_DATE_EPOCH} "${build_time}")
    configure_file(doc/plovark.1.in plovark.1 @ONLY)
    add_custom_command(OUTPUT plovark.1.gz
                       COMMAND gzip -9 -n -k -f plovark.1
                       DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/plovark.1
                       WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    add_custom_target(plovark_manual ALL DEPENDS plovark.1.gz)
    install(FILES ${CMAKE_CURRENT_BINARY_DIR}/plovark.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

    # LICENSE as Debian's machine-readable copyright file, so that its text is written once: the
    # holder from its copyright line, its permission text indented, an empty line as " .".
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS LICENSE)
    file(READ LICENSE licence)
    string(REGEX MATCH "Copyright \\(c\\) ([^\n]*)" copyright_line "${licence}")
    set(copyright_holder ${CMAKE_MATCH_1})
    string(REGEX REPLACE "^.*\n(Permission )" "\\1" licence_text "${licence}")
    string(STRIP "${licence_text}" licence_text)
    string(REPLACE "\n" "\n " licence_text " ${licence_text}")
    string(REPLACE "\n \n" "\n .\n" licence_text "${licence_text}")
    configure_file(doc/copyright.in copyright @ONLY)
    install(FILES ${CMAKE_CURRENT_BINARY_DIR}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

    set(PLOVARK_MAINTAINER "the plovark authors <plovark@example.org>" CACHE STRING
        "The Debian package's maintainer, \"name <address>\"")
    # The release notes, in the form Debian's tools read, with this version in the newest entry.
    configure_file(doc/changelog.in changelog @ONLY)
    add_custom_command(OUTPUT changelog.gz
                       COMMAND gzip -9 -n -k -f changelog
                       DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/changelog
                       WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    add_custom_target(plovark_changelog ALL DEPENDS changelog.gz)
    install(FILES ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
    set(CPACK_GENERATOR DEB)
    set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
    set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${PLOVARK_MAINTAINER}")
    set(CPACK_DEBIAN_PACKAGE_SECTION utils)
    set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
    # The dependencies from the binary itself (dpkg-shlibdeps); the architecture is the build
    # machine's (dpkg --print-architecture), as this build is native.
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()

include(CPack)
