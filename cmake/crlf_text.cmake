# A text file with CR LF line ends, for the Windows zip, whose users open it in Windows editors.
#   cmake -DTEXT=README.md -DCRLF_TEXT=zip/README.md -P crlf_text.cmake
file(READ ${TEXT} text)
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${CRLF_TEXT} "${text}")
