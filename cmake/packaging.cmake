# What `cmake --install` puts where. scripts/release makes every download from such installs:
# the tarballs and the .debs from the static Linux builds, the zip from the Windows build.

# CMake makes the folders an install needs with the umask applied, whatever its default folder
# permissions say, so the folders this install makes (and no folder that was there before) are
# set to rwxr-xr-x once it is done. install() itself gives files rw-r--r-- and programs
# rwxr-xr-x, so an install reads the same for every user and is the same bytes under any umask.
# Each folder is named as file(INSTALL) finds it: a relative prefix taken from the folder the
# install runs in (make's build folder, cmake --install's caller's), DESTDIR put before it (less
# a drive letter), and a relative DESTDIR taken from that folder too. The climb stops at the
# root, whose parent is itself.
function(plovark_install_folders_readable)
    set(folders ${ARGN})
    install(CODE "set(plovark_new_folders)
foreach(folder IN ITEMS ${folders})
    get_filename_component(path \"\${CMAKE_INSTALL_PREFIX}/\${folder}\" ABSOLUTE
                           BASE_DIR \"\${CMAKE_CURRENT_BINARY_DIR}\")
    if(NOT \"\$ENV{DESTDIR}\" STREQUAL \"\")
        string(REGEX REPLACE \"^[A-Za-z]:\" \"\" path \"\${path}\")
        get_filename_component(path \"\$ENV{DESTDIR}\${path}\" ABSOLUTE
                               BASE_DIR \"\${CMAKE_CURRENT_BINARY_DIR}\")
    endif()
    while(NOT EXISTS \"\${path}\")
        list(APPEND plovark_new_folders \"\${path}\")
        get_filename_component(parent \"\${path}\" DIRECTORY)
        if(parent STREQUAL path OR parent STREQUAL \"\")
            break()
        endif()
        set(path \"\${parent}\")
    endwhile()
endforeach()")
endfunction()
function(plovark_install_folders_readable_done)
    install(CODE "if(plovark_new_folders)
    file(CHMOD \${plovark_new_folders} DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
         GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
endif()")
endfunction()

# The manual page with the version and its date in its header.
set(release_date ${PLOVARK_RELEASE_DATE})
configure_file(doc/plovark.1.in plovark.1 @ONLY)

# README.md as the archives carry it: a link to a file of the tree names that file on the
# project's page at this version's tag, as the archive does not hold it; links within the page,
# to other pages and to the texts every archive holds (LICENSE, CHANGELOG.md) stay as they are.
set(PLOVARK_SOURCE_URL "${PROJECT_HOMEPAGE_URL}/blob/v${PROJECT_VERSION}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS README.md)
file(READ README.md readme)
string(ASCII 1 kept)
string(REGEX REPLACE "\\]\\((LICENSE|CHANGELOG\\.md)([)#])" "](${kept}\\1\\2" readme "${readme}")
string(REGEX REPLACE "\\]\\(([a-z]+:)" "](${kept}\\1" readme "${readme}")
string(REGEX REPLACE "\\]:[ ]+([a-z]+:)" "]: ${kept}\\1" readme "${readme}")
string(REGEX REPLACE "\\]\\(([A-Za-z0-9_.])" "](${PLOVARK_SOURCE_URL}/\\1" readme "${readme}")
string(REGEX REPLACE "\\]:[ ]+([A-Za-z0-9_.])" "]: ${PLOVARK_SOURCE_URL}/\\1" readme "${readme}")
string(REPLACE "${kept}" "" readme "${readme}")
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/README.md.new "${readme}")
configure_file(${CMAKE_CURRENT_BINARY_DIR}/README.md.new README.md COPYONLY)

if(WIN32)
    # The zip holds the exe, as linked (stripped and stamped by the link alone), and the texts
    # side by side, with no folder around them; the manual as plain text and every text with
    # CR LF line ends, which any Windows editor opens.
    find_program(GROFF groff REQUIRED)
    add_custom_command(OUTPUT plovark.txt
                       COMMAND ${CMAKE_COMMAND} -DGROFF=${GROFF} -DPAGE=plovark.1 -DTEXT=plovark.txt
                               -P ${PROJECT_SOURCE_DIR}/cmake/manual_text.cmake
                       DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/plovark.1 ${PROJECT_SOURCE_DIR}/cmake/manual_text.cmake
                       WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    set(zip_texts)
    foreach(text ${CMAKE_CURRENT_BINARY_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/CHANGELOG.md)
        get_filename_component(name ${text} NAME)
        add_custom_command(OUTPUT zip/${name}
                           COMMAND ${CMAKE_COMMAND} -DTEXT=${text} -DCRLF_TEXT=zip/${name}
                                   -P ${PROJECT_SOURCE_DIR}/cmake/crlf_text.cmake
                           DEPENDS ${text} ${PROJECT_SOURCE_DIR}/cmake/crlf_text.cmake
                           WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
        list(APPEND zip_texts ${CMAKE_CURRENT_BINARY_DIR}/zip/${name})
    endforeach()
    add_custom_target(plovark_manual ALL DEPENDS plovark.txt ${zip_texts})
    plovark_install_folders_readable(.)
    install(TARGETS plovark RUNTIME DESTINATION .)
    install(FILES ${zip_texts} ${CMAKE_CURRENT_BINARY_DIR}/plovark.txt DESTINATION .)
    plovark_install_folders_readable_done()
else()
    include(GNUInstallDirs)
    # The manual page compressed as Debian's policy asks: gzip -9, and -n so that no name or time
    # stamp makes the same page different bytes. The changelog likewise.
    add_custom_command(OUTPUT plovark.1.gz
                       COMMAND gzip -9 -n -k -f plovark.1
                       DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/plovark.1
                       WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    add_custom_command(OUTPUT changelog.gz
                       COMMAND gzip -9 -n -c ${PROJECT_SOURCE_DIR}/CHANGELOG.md >changelog.gz
                       DEPENDS ${PROJECT_SOURCE_DIR}/CHANGELOG.md
                       WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    add_custom_target(plovark_manual ALL DEPENDS plovark.1.gz changelog.gz)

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

    plovark_install_folders_readable(${CMAKE_INSTALL_BINDIR} ${CMAKE_INSTALL_MANDIR}/man1
                                     ${CMAKE_INSTALL_DOCDIR})
    install(TARGETS plovark RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    install(FILES ${CMAKE_CURRENT_BINARY_DIR}/plovark.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    install(FILES ${CMAKE_CURRENT_BINARY_DIR}/copyright ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz
            DESTINATION ${CMAKE_INSTALL_DOCDIR})
    plovark_install_folders_readable_done()

    # The Debian package's maintainer, for scripts/release, which reads it from the cache.
    set(PLOVARK_MAINTAINER "plovark <plovark@users.noreply.github.com>" CACHE STRING
        "The Debian package's maintainer, \"name <address>\"")
endif()
