# The manual page as plain text for the Windows zip: groff's UTF-8 output (the code page table
# needs more than ASCII) without bold, underline or any overstrike, its lines ended CR LF and
# a byte order mark before them, as Windows editors read UTF-8 surely with one. Not hyphenated
# (-rHY=0): a word or a path broken at a line's end would read as written with a hyphen.
#   cmake -DGROFF=groff -DPAGE=plovark.1 -DTEXT=plovark.txt -P manual_text.cmake
execute_process(COMMAND ${GROFF} -man -Tutf8 -rHY=0 -P-c -P-b -P-o -P-u ${PAGE}
                OUTPUT_VARIABLE text RESULT_VARIABLE status ERROR_VARIABLE errors)
if(NOT status EQUAL 0 OR NOT errors STREQUAL "")
    message(FATAL_ERROR "${GROFF} could not render ${PAGE} (${status}): ${errors}")
endif()
string(REPLACE "\n" "\r\n" text "${text}")
string(ASCII 239 187 191 byte_order_mark)
file(WRITE ${TEXT} "${byte_order_mark}${text}")
