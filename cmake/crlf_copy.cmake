# Copies a text file with CR LF line ends, whatever its lines ended in.
#   cmake -DINPUT=FILE -DOUTPUT=FILE -P crlf_copy.cmake
file(READ ${INPUT} text)
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${OUTPUT} "${text}")
