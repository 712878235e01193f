# The time the packages stamp on what they hold: SOURCE_DATE_EPOCH as set, else the date of the
# commit checked out, else the release's date (a tree that is no git checkout). So two builds of
# one commit give the same bytes. TZ is UTC, so that the zip's local-time stamps are too.
#   As CPack's project config file (packaging.cmake names it): sets both for cpack's run.
#   cmake -DSOURCE_DIR=DIR -DRELEASE_TIME=SECONDS -P source_date_epoch.cmake: prints the time.
if(CPACK_PLOVARK_SOURCE_DIR)
    set(SOURCE_DIR "${CPACK_PLOVARK_SOURCE_DIR}")
    set(RELEASE_TIME "${CPACK_PLOVARK_RELEASE_TIME}")
endif()
set(epoch "$ENV{SOURCE_DATE_EPOCH}")
if(epoch STREQUAL "")
    execute_process(COMMAND git log -1 --format=%ct
                    WORKING_DIRECTORY "${SOURCE_DIR}"
                    RESULT_VARIABLE status OUTPUT_VARIABLE epoch
                    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(NOT status EQUAL 0 OR NOT epoch MATCHES "^[0-9]+$")
        set(epoch "${RELEASE_TIME}")
    endif()
endif()
if(NOT epoch MATCHES "^[0-9]+$")
    message(FATAL_ERROR "no time for the packages: SOURCE_DATE_EPOCH is '${epoch}'")
endif()
set(ENV{SOURCE_DATE_EPOCH} "${epoch}")
set(ENV{TZ} UTC)
if(CMAKE_SCRIPT_MODE_FILE AND NOT CPACK_PLOVARK_SOURCE_DIR)
    execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${epoch}")
endif()
